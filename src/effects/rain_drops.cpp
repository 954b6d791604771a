#include "effects/rain_drops.h"

#include <array>
#include <cmath>

#include "assets/scene_palette.h"

namespace velquint {
namespace {

constexpr long double kDegreesPerHalfTurn = 180.0f;  // a single-precision constant, exactly 180
// pi to the extended format's 64 bits: significand C90FDAA22168C235h.
constexpr long double kPi = 0xC90FDAA22168C235p-62L;
constexpr long double kGravityTerm = -4.905L;
constexpr long double kTimeStep = 0.03L;

constexpr std::uint8_t kLaunchSpeed = 20;
constexpr std::uint8_t kFallAngleDegrees = 0;
constexpr std::uint8_t kBounceRightDegrees = 60;
constexpr std::uint8_t kBounceLeftDegrees = 150;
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

// speed x cos and speed x sin of a launch angle, in the extended format.
struct LaunchTerms {
  long double across;
  long double up;
};

LaunchTerms LaunchOf(std::uint8_t angle, std::uint8_t speed) {
  const long double theta = (static_cast<long double>(angle) / kDegreesPerHalfTurn) * kPi;
  const auto v = static_cast<long double>(speed);
  return {v * std::cos(theta), v * std::sin(theta)};
}

// The drops fly at three angles and one speed: the terms of each are worked out once per step
// instead of four times per drop. The values are the same bit for bit, only fewer sines.
class LaunchCache {
 public:
  LaunchTerms Get(std::uint8_t angle, std::uint8_t speed) {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].angle == angle && entries_[i].speed == speed) return entries_[i].terms;
    }
    const LaunchTerms terms = LaunchOf(angle, speed);
    if (count_ < static_cast<int>(entries_.size())) entries_[count_++] = {angle, speed, terms};
    return terms;
  }

 private:
  struct Entry {
    std::uint8_t angle;
    std::uint8_t speed;
    LaunchTerms terms;
  };
  std::array<Entry, 4> entries_{};
  int count_ = 0;
};

// To the nearest integer, an exact half to the even one (the FPU's default rounding).
std::int32_t Nearest(long double v) {
  return static_cast<std::int32_t>(std::lrint(v));
}

Position PositionOf(const RainDrop& drop, LaunchCache& launches) {
  const LaunchTerms launch = launches.Get(drop.angle, drop.speed);
  const long double t = FromReal6(drop.time);
  return {
      static_cast<std::int16_t>(drop.startX + Nearest(launch.across * t)),
      static_cast<std::int16_t>(drop.startY + Nearest((launch.up * t) + ((kGravityTerm * t) * t)))};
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
    const long double fraction = random.Real();
    drop.time = ToReal6(fraction + static_cast<long double>(random.Below(kFirstWholeTimes)));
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
  LaunchCache launches;
  for (RainDrop& drop : drops) {
    const Position old = PositionOf(drop, launches);
    if (old.x >= 0) {
      Plot(screen, old, kEraseColour);
    }
    drop.time = ToReal6(FromReal6(drop.time) + kTimeStep);
    Position now = PositionOf(drop, launches);
    if (now.x > kScreenWidth - 1 || now.height < 0) {
      RespawnRainDrop(drop, random);
      now = PositionOf(drop, launches);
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
        now = PositionOf(drop, launches);
      }
      // A bounce to the left from column 0 ends up left of the screen.
      if (now.x >= 0) {
        Plot(screen, now, drop.colour);
      }
    }
  }
}

}  // namespace velquint
