/*
 * Gathers characters in memory and writes them out at a flush, which returns success even when the
 * write fails, so the stream stays usable.
 */
#include "frontends/capture/standard_output.h"

#include <cerrno>

#include "frontends/common/platform.h"

namespace velquint {

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (c != traits_type::eof()) line_.push_back(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize StandardOutput::xsputn(const char* s, std::streamsize n) {
  line_.append(s, static_cast<std::size_t>(n));
  return n;
}

int StandardOutput::sync() {
  if (line_.empty()) return 0;
  beforeWrite_();
  if (!broken_ && !WriteAll(kStandardOutput, line_)) {
    broken_ = true;
    if (errno != EPIPE) failure_.NoteErrno("standard output", errno);
  }
  // Emptied after a failure too, or unsent text would pile up.
  line_.clear();
  return 0;
}

}  // namespace velquint
