#include "effects/rain_drops.h"

#include "assets/scene_palette.h"

namespace velquint {
namespace {

constexpr std::uint32_t kLaunchColumns = 369;
constexpr std::int16_t kLaunchColumnOffset = -120;
constexpr std::uint32_t kFirstHeights = 20;
constexpr std::int16_t kTopHeight = kScreenHeight - 1;  // height 199: screen row 0
constexpr std::uint32_t kFirstWholeTimes = 4;
constexpr std::uint8_t kEraseColour = 0;

struct Position {
  std::int16_t x;
  std::int16_t height;
};

// Where the drop is at its flight's time `t`.
Position PositionAt(const RainDrop& drop, Extended t) {
  const LaunchTerms& launch = LaunchTermsOf(drop.angle);
  // Each product and the sum rounded to the extended format, in this order; to the nearest
  // integer, an exact half to the even one.
  return {static_cast<std::int16_t>(drop.startX + RoundToInt32(launch.across * t)),
          static_cast<std::int16_t>(drop.startY +
                                    RoundToInt32((launch.up * t) + ((kGravityTerm * t) * t)))};
}

Position PositionOf(const RainDrop& drop) {
  return PositionAt(drop, FromReal6(drop.time));
}

int ScreenRow(std::int16_t height) {
  return kTopHeight - height;
}

void Plot(Screen& screen, Position p, std::uint8_t colour) {
  PutPixel(screen, static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(ScreenRow(p.height)),
           colour);
}

void StartFlight(RainDrop& drop, std::int16_t x, std::int16_t height, std::uint8_t angle) {
  drop.startX = x;
  drop.startY = height;
  drop.speed = kLaunchSpeed;
  drop.angle = angle;
  drop.time = Real6{};
}

}  // namespace

void InitRainDrops(RainDrops& drops, RandomSource& random) {
  for (RainDrop& drop : drops) {
    drop.colour = static_cast<std::uint8_t>(kGreyRampFirst + random.Below(kGreyRampEntries));
    drop.startX = static_cast<std::int16_t>(static_cast<int>(random.Below(kLaunchColumns)) +
                                            kLaunchColumnOffset);
    drop.startY =
        static_cast<std::int16_t>(kTopHeight - static_cast<int>(random.Below(kFirstHeights)));
    // The real is drawn before the whole part.
    const Extended fraction = random.Real();
    drop.time = ToReal6(fraction + ExtendedFromInteger(random.Below(kFirstWholeTimes)));
    drop.speed = kLaunchSpeed;
    drop.angle = kFallAngleDegrees;
  }
}

void RespawnRainDrop(RainDrop& drop, RandomSource& random) {
  const auto x = static_cast<std::int16_t>(static_cast<int>(random.Below(kLaunchColumns)) +
                                           kLaunchColumnOffset);
  StartFlight(drop, x, kTopHeight, kFallAngleDegrees);
}

void StepRainDrops(RainDrops& drops, Screen& screen, CollisionMask mask, RandomSource& random) {
  for (RainDrop& drop : drops) {
    // The time is read once for the old position and the step.
    const Extended then = FromReal6(drop.time);
    const Position old = PositionAt(drop, then);
    if (old.x >= 0) {
      Plot(screen, old, kEraseColour);
    }
    drop.time = ToReal6(then + kTimeStep);
    Position now = PositionOf(drop);
    if (now.x > kScreenWidth - 1 || now.height < 0) {
      RespawnRainDrop(drop, random);
      now = PositionOf(drop);
    }
    if (now.x >= 0) {
      const int row = ScreenRow(now.height);
      if (IsSolid(mask, now.x, row)) {
        const auto above = static_cast<std::int16_t>(now.height + 1);
        if (!IsSolid(mask, now.x, row - 1)) {
          StartFlight(drop, now.x, above, kBounceRightDegrees);
        } else if (!IsSolid(mask, now.x - 1, row - 1)) {
          StartFlight(drop, static_cast<std::int16_t>(now.x - 1), above, kBounceLeftDegrees);
        } else {
          RespawnRainDrop(drop, random);
        }
        now = PositionOf(drop);
      }
      // A bounce to the left from column 0 ends up left of the screen.
      if (now.x >= 0) {
        Plot(screen, now, drop.colour);
      }
    }
  }
}

}  // namespace velquint
