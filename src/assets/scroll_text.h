// The scroller's text: a length byte (255), then 255 characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velquint {

inline constexpr std::size_t kScrollTextLength = 255;
using ScrollTextString = std::array<std::uint8_t, kScrollTextLength + 1>;

const ScrollTextString& BuiltInScrollText();

}  // namespace velquint
