// Every byte waiting in the DOS input queue, taken out in order.
#pragma once

#include <vector>

#include "pc/keyboard.h"

namespace velquint {

inline std::vector<int> DrainKeyBytes(Keyboard& keyboard) {
  std::vector<int> bytes;
  while (HasKeyByte(keyboard)) bytes.push_back(PopKeyByte(keyboard));
  return bytes;
}

}  // namespace velquint
