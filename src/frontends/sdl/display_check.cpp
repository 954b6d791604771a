/*
 * Judges by driver name alone: offscreen or dummy passes only if exactly that name was requested,
 * and no driver never passes.
 */
#include "frontends/sdl/display_check.h"

#include <cstring>

namespace velquint {

bool IsRealDisplay(const char* currentDriver, const char* requestedDriver) {
  if (!currentDriver) return false;
  const bool standIn =
      std::strcmp(currentDriver, "offscreen") == 0 || std::strcmp(currentDriver, "dummy") == 0;
  return !standIn || (requestedDriver && std::strcmp(requestedDriver, currentDriver) == 0);
}

}  // namespace velquint
