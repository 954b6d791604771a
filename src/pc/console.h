// Console output as DOS gives it: the BIOS teletype that puts each line on the text screen
// (carriage return, line feed, scrolling at the bottom), and the stream that, for the user of a
// modern terminal, takes the same lines (WriteLine in pc.h).
#pragma once

#include <iosfwd>

namespace velquint {

struct Vga;

struct Console {
  std::ostream* out = nullptr;  // standard output unless a test gives its own stream
};

// The teletype alone: one character at the cursor, keeping the cell's attribute.
void TeletypeOutput(Vga& vga, char c);

}  // namespace velquint
