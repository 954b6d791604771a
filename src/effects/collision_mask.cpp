#include "effects/collision_mask.h"

namespace velquint {

void ClearCollisionMask(CollisionMask /*mask*/) {}

void DrawLogo(Screen& /*screen*/, CollisionMask /*mask*/, std::uint16_t /*x*/,
              std::uint16_t /*y*/) {}

bool IsSolid(CollisionMask /*mask*/, int /*x*/, int /*row*/) {
  return false;
}

}  // namespace velquint
