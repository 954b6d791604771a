#include "assets/logo_picture.h"

namespace velquint {

// Blank until the logo art lands.
const LogoPicture& BuiltInLogoPicture() {
  static constexpr LogoPicture kPicture{};
  return kPicture;
}

}  // namespace velquint
