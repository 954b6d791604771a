#include "frontends/sdl/console_input.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>

#include "frontends/common/platform.h"

namespace velquint {

RedirectedInput OpenRedirectedInput(int fd) {
  // A device that is no terminal (/dev/null, as a menu launcher gives) holds no one's keys.
  if (fd < 0 || IsTerminal(fd) || IsOtherDevice(fd)) return {};
  return {fd, false};
}

void PollRedirectedInput(RedirectedInput& input, Keyboard& keyboard) {
  while (!input.ended && keyboard.count < kKeyboardQueueBytes) {
    if (!ReadWouldNotWait(input.fd)) return;  // nothing there yet
    // Only what the queue can take, so the rest of a file waits for later reads as in DOS.
    std::array<std::uint8_t, kKeyboardQueueBytes> bytes{};
    const std::ptrdiff_t got =
        ReadSome(input.fd, std::span(bytes).first(kKeyboardQueueBytes - keyboard.count));
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      input.ended = true;
      return;
    }
    if (got == 0) {
      input.ended = true;
      return;
    }
    for (std::ptrdiff_t i = 0; i < got; ++i)
      PushKeyByte(keyboard, bytes[static_cast<std::size_t>(i)]);
  }
}

bool NextByteOrEnd(RedirectedInput& input) {
  if (input.fd < 0) return false;
  if (input.ended) return true;
  if (!ReadWouldNotWait(input.fd)) return false;
  std::uint8_t byte = 0;
  const std::ptrdiff_t got = ReadSome(input.fd, std::span(&byte, 1));
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  input.ended = got <= 0;
  return true;
}

}  // namespace velquint
