#include "frontends/sdl/display_check.h"

#include <cstring>

namespace velquint {

bool IsRealDisplay(const char* currentDriver, const char* requestedDriver) {
  if (!currentDriver) return false;
  const bool stand_in =
      std::strcmp(currentDriver, "offscreen") == 0 || std::strcmp(currentDriver, "dummy") == 0;
  return !stand_in || (requestedDriver && std::strcmp(requestedDriver, currentDriver) == 0);
}

}  // namespace velquint
