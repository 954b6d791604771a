/*
 * Decodes UTF-8 that arrives in pieces into UTF-16. Each lead byte gives the sequence's length and
 * first bits, continuation bytes add six bits each, and the finished code point is checked before
 * it is written. The caller keeps one buffer between calls, since an unfinished tail stays in it.
 */
#include "frontends/common/utf16_text.h"

#include <cstddef>
#include <cstdint>

namespace velquint {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

// A sequence's length from its first byte, and the smallest code point of that length; 0 for a
// byte that begins none.
struct Lead {
  std::size_t length = 0;
  char32_t bits = 0;
  char32_t smallest = 0;
};

Lead LeadOf(std::uint8_t byte) {
  if (byte < 0x80) return {1, byte, 0};
  if ((byte & 0xE0) == 0xC0) return {2, byte & 0x1Fu, 0x80};
  if ((byte & 0xF0) == 0xE0) return {3, byte & 0x0Fu, 0x800};
  if ((byte & 0xF8) == 0xF0) return {4, byte & 0x07u, kFirstSupplementary};
  return {};
}

bool IsContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::u16string TakeUtf16(std::string& bytes) {
  std::u16string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Lead lead = LeadOf(static_cast<std::uint8_t>(bytes[i]));
    if (lead.length == 0) {
      text.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t c = lead.bits;
    std::size_t n = 1;
    while (n < lead.length && i + n < bytes.size() &&
           IsContinuation(static_cast<std::uint8_t>(bytes[i + n]))) {
      c = c << 6 | (static_cast<std::uint8_t>(bytes[i + n]) & 0x3Fu);
      ++n;
    }
    if (n < lead.length && i + n == bytes.size()) break;  // the rest comes later
    // The smallest value catches overlong forms: C0 80 decodes to 0, below 0x80. Only the lead is
    // skipped, so the 80 is then read alone and gives a second U+FFFD.
    if (n < lead.length || c < lead.smallest || c > kLastCodePoint ||
        (c >= kFirstSurrogate && c <= kLastSurrogate)) {
      text.push_back(kReplacement);
      ++i;
      continue;
    }
    if (c >= kFirstSupplementary) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      c -= kFirstSupplementary;
      text.push_back(static_cast<char16_t>(kFirstSurrogate + (c >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  // At a cut sequence i still points to its lead byte, so the whole sequence is kept.
  bytes.erase(0, i);
  return text;
}

}  // namespace velquint
