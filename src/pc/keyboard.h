// The DOS console input queue: the bytes a program reads with INT 21h. An extended key is two
// bytes, 0 then its scan code; the second byte waits in the queue like any other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velquint {

inline constexpr std::size_t kKeyboardQueueBytes = 256;

struct Keyboard {
  std::array<std::uint8_t, kKeyboardQueueBytes> queue{};
  std::size_t head = 0;
  std::size_t count = 0;
};

// Adds a byte; a full queue drops it, as the BIOS beeps and drops a key.
void PushKeyByte(Keyboard& keyboard, std::uint8_t byte);
bool HasKeyByte(const Keyboard& keyboard);
// Takes the oldest byte; the queue must not be empty.
std::uint8_t PopKeyByte(Keyboard& keyboard);

}  // namespace velquint
