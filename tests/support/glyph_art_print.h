// Readable test output for the errors of broken glyph art.
#pragma once

#include <ostream>

#include "pc/glyph_art.h"

namespace velquint {

inline void PrintTo(const ArtError& e, std::ostream* os) {
  *os << "{fault " << static_cast<int>(e.fault) << ", line " << e.line << ", glyph " << e.glyph
      << ", row " << e.row << "}";
}

}  // namespace velquint
