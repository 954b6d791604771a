/*
 * Forwards picture requests to the art code, so callers needn't include its header.
 */
#include "assets/logo_picture.h"

#include "assets/logo_art.h"

namespace velquint {

const LogoPicture& BuiltInLogoPicture() {
  return LogoPictureFromArt();
}

}  // namespace velquint
