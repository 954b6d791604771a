// A program started with standard input, output or error closed (`>&-`) would get that
// descriptor back from its next open(): the demo's lines would land in a trace or a WAV file.
#pragma once

namespace velquint {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first in main(),
// before anything is opened.
void OpenClosedStandardDescriptors();

// For a program without a console of its own (the window on Windows): standard output and error
// that it was not given go to the console it was started from, if any, so that --help and its
// messages are read there. Call it before OpenClosedStandardDescriptors. Elsewhere nothing.
void AttachToParentConsole();

}  // namespace velquint
