/*
 * Buffers the demo's text in `line_` until a flush, then writes it straight to the descriptor.
 */
#include "frontends/capture/standard_output.h"

#include <unistd.h>

#include <cerrno>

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
  std::size_t done = 0;
  // A write may take only part of the text, so it goes on from `done`; an interrupted one is
  // retried.
  while (!broken_ && done < line_.size()) {
    const ssize_t n = write(STDOUT_FILENO, line_.data() + done, line_.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      broken_ = true;
      if (errno != EPIPE) failure_.NoteErrno("standard output", errno);
    }
  }
  line_.clear();
  // Success even after a failure, so the demo's stream stays usable.
  return 0;
}

}  // namespace velquint
