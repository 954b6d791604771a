// Console output as DOS gives it: each line goes through the BIOS teletype onto the text screen
// (carriage return, line feed, scrolling at the bottom) and, for the user of a modern terminal,
// to standard output, flushed per line.
#pragma once

#include <iosfwd>
#include <string_view>

namespace velquint {

struct Pc;
struct Vga;

struct Console {
  std::ostream* out = nullptr;  // standard output unless a test gives its own stream
};

// Writes `text` and a line break.
void WriteLine(Pc& pc, std::string_view text);

// The teletype alone: one character at the cursor, keeping the cell's attribute.
void TeletypeOutput(Vga& vga, char c);

}  // namespace velquint
