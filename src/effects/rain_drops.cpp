#include "effects/rain_drops.h"

namespace velquint {

void InitRainDrops(RainDrops& /*drops*/, RandomSource& /*random*/) {}

void RespawnRainDrop(RainDrop& /*drop*/, RandomSource& /*random*/) {}

void StepRainDrops(RainDrops& /*drops*/, Screen& /*screen*/, CollisionMask /*mask*/,
                   RandomSource& /*random*/) {}

}  // namespace velquint
