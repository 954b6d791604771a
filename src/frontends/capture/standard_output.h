// The demo's lines on the capture's standard output, every write checked. A closed pipe is not a
// fault of the capture's: its SIGPIPE stops the run cleanly; any other failure is a failed write.
#pragma once

#include <functional>
#include <streambuf>
#include <string>

#include "frontends/capture/capture_files.h"

namespace velquint {

// Collects what the demo writes and writes it at each flush, after `beforeWrite` (which takes
// the progress line off a terminal both share). After a failure, nothing more is written.
class StandardOutput final : public std::streambuf {
 public:
  StandardOutput(std::function<void()> beforeWrite, WriteFailure& failure)
      : beforeWrite_(std::move(beforeWrite)), failure_(failure) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::function<void()> beforeWrite_;
  WriteFailure& failure_;
  std::string line_;
  bool broken_ = false;
};

}  // namespace velquint
