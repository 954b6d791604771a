/*
 * Puts characters into the text screen at the cursor kept in the Vga state, moving down a row at a
 * line's end and scrolling on the bottom row.
 */
#include "pc/console.h"

#include <algorithm>

#include "pc/vga.h"

namespace velquint {
namespace {

void ScrollUp(Vga& vga) {
  // The ranges overlap; a forward copy works because the destination starts before the source.
  std::copy(vga.text.begin() + kTextColumns, vga.text.end(), vga.text.begin());
  std::fill(vga.text.end() - kTextColumns, vga.text.end(), TextCell{});
}

void NewLine(Vga& vga) {
  if (vga.cursorRow + 1 < kTextRows) {
    ++vga.cursorRow;
  } else {
    ScrollUp(vga);
  }
}

}  // namespace

void TeletypeOutput(Vga& vga, char c) {
  switch (c) {
    case '\r':
      vga.cursorColumn = 0;
      return;
    case '\n':
      NewLine(vga);
      return;
    default:
      break;
  }
  vga.text[vga.cursorRow * kTextColumns + vga.cursorColumn].character =
      static_cast<std::uint8_t>(c);
  // Wrapping right after the write, not before the next one, keeps the column below kTextColumns
  // between calls.
  if (++vga.cursorColumn == kTextColumns) {
    vga.cursorColumn = 0;
    NewLine(vga);
  }
}

}  // namespace velquint
