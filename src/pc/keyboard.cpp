/*
 * A ring buffer: bytes leave at `head` and enter `count` places after it, both wrapping at the
 * array's end.
 */
#include "pc/keyboard.h"

namespace velquint {

void PushKeyByte(Keyboard& keyboard, std::uint8_t byte) {
  if (keyboard.count == keyboard.queue.size()) return;
  // With head 250 and count 10, index 260 wraps to 4.
  keyboard.queue[(keyboard.head + keyboard.count) % keyboard.queue.size()] = byte;
  ++keyboard.count;
}

bool HasKeyByte(const Keyboard& keyboard) {
  return keyboard.count > 0;
}

std::uint8_t PopKeyByte(Keyboard& keyboard) {
  const std::uint8_t byte = keyboard.queue[keyboard.head];
  keyboard.head = (keyboard.head + 1) % keyboard.queue.size();
  --keyboard.count;
  return byte;
}

}  // namespace velquint
