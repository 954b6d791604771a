// The logo of the rain scene: 181x69 palette indexes 0..49 (0 the background), row by row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velquint {

inline constexpr int kLogoWidth = 181;
inline constexpr int kLogoHeight = 69;
inline constexpr std::size_t kLogoBytes = kLogoWidth * kLogoHeight;

using LogoPicture = std::array<std::uint8_t, kLogoBytes>;

// Made from the logo's text art (assets/logo_art.h).
const LogoPicture& BuiltInLogoPicture();

}  // namespace velquint
