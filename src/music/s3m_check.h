// What the player checks of an S3M module before libxmp sees it, and the two header fields the
// demo reports. libxmp 4.5.0 trusts counts and parapointers and has known faults on malformed
// modules, so nothing reaches it that points outside the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velquint {

// True for the "SCRM" signature at 44 and the module type 16 at 29.
bool HasS3mSignature(std::span<const std::uint8_t> file);

// Empty when the module's structure stays inside the file; otherwise what is wrong, for the
// port's diagnostics.
std::string CheckS3mStructure(std::span<const std::uint8_t> file);

// The title: the 28 bytes at 0 up to the first zero byte.
std::string S3mTitle(std::span<const std::uint8_t> file);

// The version word at 28h as a number: bits 8..11 major, 4..7 and 0..3 the minor digits.
double S3mTrackerVersion(std::uint16_t word);

}  // namespace velquint
