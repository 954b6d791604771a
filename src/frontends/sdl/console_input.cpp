#include "frontends/sdl/console_input.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace velquint {

RedirectedInput OpenRedirectedInput(int fd) {
  if (fd < 0 || isatty(fd) == 1) return {};
  // A device that is no terminal (/dev/null, as a menu launcher gives) holds no one's keys.
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISCHR(status.st_mode)) return {};
  return {fd, false};
}

void PollRedirectedInput(RedirectedInput& input, Keyboard& keyboard) {
  while (!input.ended && keyboard.count < kKeyboardQueueBytes) {
    pollfd ready{input.fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;  // nothing there yet (or interrupted: next time)
    if ((ready.revents & POLLNVAL) != 0) {
      input.ended = true;
      return;
    }
    // Only what the queue can take, so the rest of a file waits for later reads as in DOS.
    std::array<std::uint8_t, kKeyboardQueueBytes> bytes{};
    const ssize_t got = read(input.fd, bytes.data(), kKeyboardQueueBytes - keyboard.count);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      input.ended = true;
      return;
    }
    if (got == 0) {
      input.ended = true;
      return;
    }
    for (ssize_t i = 0; i < got; ++i) PushKeyByte(keyboard, bytes[static_cast<std::size_t>(i)]);
  }
}

bool NextByteOrEnd(RedirectedInput& input) {
  if (input.fd < 0) return false;
  if (input.ended) return true;
  pollfd ready{input.fd, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return false;
  std::uint8_t byte = 0;
  const ssize_t got = (ready.revents & POLLNVAL) != 0 ? 0 : read(input.fd, &byte, 1);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  input.ended = got <= 0;
  return true;
}

}  // namespace velquint
