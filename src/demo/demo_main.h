// The whole run of the demo as one straight sequence, and the small keyboard and screen
// operations it owns.
#pragma once

#include <cstdint>

#include "pc/vga.h"

namespace velquint {

struct Pc;
class ModulePlayer;

// Exit code of a failed allocation (out of memory).
inline constexpr int kOutOfMemoryExitCode = 203;

// Asks DOS whether a character is waiting; does not take it.
bool KeyAvailable(Pc& pc);
// Waits for a character and takes it without echo; for an extended key, its leading 0.
std::uint8_t ReadKeyNoEcho(Pc& pc);
void ClearScreen(Screen& screen);

// Ends only by ending the program (ProgramExit), with code 0 on the normal path.
[[noreturn]] void DemoMain(Pc& pc, ModulePlayer& player);

}  // namespace velquint
