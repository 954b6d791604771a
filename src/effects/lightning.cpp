#include "effects/lightning.h"

#include "pc/pc.h"

namespace velquint {

std::int16_t BoltDirection(std::int16_t /*x*/, std::int16_t /*y*/, std::int16_t /*targetX*/,
                           std::int16_t /*targetY*/) {
  return kBoltDirectionDown;
}

void RecordBoltLine(BoltPointList& /*list*/, const Screen& /*screen*/, std::int16_t /*x1*/,
                    std::int16_t /*y1*/, std::int16_t /*x2*/, std::int16_t /*y2*/) {}

void TraceBolt(BoltPointList& /*list*/, const Screen& /*screen*/, RandomSource& /*random*/,
               std::int16_t /*x*/, std::int16_t /*y*/, std::int16_t /*targetX*/,
               std::int16_t /*targetY*/, std::int16_t /*direction*/, std::int16_t /*step*/) {}

void DrawBoltPoints(const BoltPointList& /*list*/, Screen& /*screen*/) {}

void EraseBoltPoints(const BoltPointList& /*list*/, Screen& /*screen*/) {}

void StrikeLightning(Pc& pc, BoltPointList& /*list*/, std::uint8_t flashMs) {
  Delay(pc, flashMs);
}

}  // namespace velquint
