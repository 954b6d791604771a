// Redirected standard input as DOS console input: when standard input is a pipe or a file, its
// bytes join the input queue as the queue has room; at its end no key is waiting any more (an
// empty file never ends the rain scene). A terminal or another character device (/dev/null, as a
// menu launcher gives) on standard input is not read: keys come from the window.
#pragma once

#include "pc/keyboard.h"

namespace velquint {

struct RedirectedInput {
  int fd = -1;
  bool ended = true;
};

// Reads `fd` only when it is a pipe, a file or a socket.
RedirectedInput OpenRedirectedInput(int fd);

// Moves the bytes that are there now into the queue, never blocking.
void PollRedirectedInput(RedirectedInput& input, Keyboard& keyboard);

// True once one more byte has come (and is taken) or the input has ended; never for an input
// that is not read. Never blocks.
bool NextByteOrEnd(RedirectedInput& input);

}  // namespace velquint
