// UTF-8 text as UTF-16, for a Windows console, which takes its letters so whatever its code
// page (the bytes of a pipe or a file stay UTF-8).
#pragma once

#include <string>

namespace velquint {

// The UTF-16 of the UTF-8 `bytes`, which are emptied but for a sequence cut short at their end:
// it waits there for the rest. A byte that begins no sequence, or a sequence that is not UTF-8
// (overlong, a surrogate, past U+10FFFF), becomes U+FFFD, one for each byte.
std::u16string TakeUtf16(std::string& bytes);

}  // namespace velquint
