// Whether SDL's video came up on a display a person can see.
#pragma once

namespace velquint {

// SDL offers a real display unless only its offscreen or dummy driver came up and
// SDL_VIDEODRIVER did not ask for it. SDL's video must be initialised.
bool IsRealDisplay(const char* currentDriver, const char* requestedDriver);

}  // namespace velquint
