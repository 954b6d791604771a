#include "frontends/common/picture_geometry.h"

#include <gtest/gtest.h>

namespace velquint {
namespace {

TEST(PictureGeometry, InitialWindowIsTheLargestMultipleOf320x240In80PercentOfTheDesktop) {
  struct Case {
    PictureSize desktop;
    PictureSize window;
  };
  const Case cases[] = {
      {{1920, 1080}, {960, 720}},    // 1536x864: the height limits
      {{1280, 1024}, {960, 720}},    // 1024x819
      {{2560, 1440}, {1280, 960}},   // 2048x1152
      {{3840, 2160}, {2240, 1680}},  // 3072x1728
      {{1600, 1200}, {1280, 960}},   // exactly 80%
      {{800, 600}, {640, 480}},      // exactly 2x
      {{640, 480}, {640, 480}},      // too small: at least 640x480
      {{0, 0}, {640, 480}},          // unknown desktop
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialWindowSize(c.desktop), c.window) << c.desktop.width << 'x' << c.desktop.height;
  }
}

TEST(PictureGeometry, PictureIsTheLargestCentred4By3Rectangle) {
  struct Case {
    PictureSize output;
    PictureRect picture;
  };
  const Case cases[] = {
      {{640, 480}, {0, 0, 640, 480}},
      {{1920, 1080}, {240, 0, 1440, 1080}},  // pillarbox
      {{800, 800}, {0, 100, 800, 600}},      // letterbox
      {{1001, 750}, {0, 0, 1000, 750}},      // one column of border
      {{1000, 751}, {0, 0, 1000, 750}},
      {{100, 76}, {0, 0, 100, 75}},
      {{1100, 752}, {48, 0, 1003, 752}},  // 752 x 4/3 = 1002.67: rounds to 1003
      {{101, 76}, {0, 0, 101, 76}},       // 101 x 3/4 = 75.75: rounds to 76
      {{1, 1}, {0, 0, 1, 1}},
      {{0, 0}, {0, 0, 0, 0}},
      {{-5, 10}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AspectRect(c.output), c.picture) << c.output.width << 'x' << c.output.height;
  }
}

TEST(PictureGeometry, IntegerScalingIsTheLargestWholeMultipleCentred) {
  struct Case {
    PictureSize output;
    PictureSize source;
    PictureRect picture;
  };
  // clang-format off
  const Case cases[] = {
      {{960, 720}, {320, 200}, {0, 60, 960, 600}},        // 3x: bars above and below
      {{1920, 1080}, {320, 200}, {160, 40, 1600, 1000}},  // 5x: 6x would be 1200 rows
      {{3840, 2160}, {320, 200}, {320, 80, 3200, 2000}},  // 10x, though 12x is as wide
      {{960, 720}, {720, 400}, {120, 160, 720, 400}},     // the text screen once
      {{1440, 800}, {720, 400}, {0, 0, 1440, 800}},       // exactly 2x
      {{639, 399}, {320, 200}, {159, 99, 320, 200}},      // one short of 2x: 1x
      {{319, 240}, {320, 200}, {0, 0, 319, 239}},         // not even 1x: the 4:3 rectangle
      {{640, 480}, {0, 0}, {0, 0, 640, 480}},             // no picture yet
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerRect(c.output, c.source), c.picture)
        << c.source.width << 'x' << c.source.height << " in " << c.output.width << 'x'
        << c.output.height;
  }
}

TEST(PictureGeometry, AWindowIsKeptOnTheScreen) {
  struct Case {
    const char* name;
    PictureSize asked;
    PictureSize usable;
    PictureSize window;
  };
  // clang-format off
  const Case cases[] = {
      {"fits", {960, 720}, {1920, 1050}, {960, 720}},
      {"the whole usable area", {1920, 1050}, {1920, 1050}, {1920, 1050}},
      {"--scale 9 on a 2160-line screen", {2880, 2160}, {3840, 2112}, {2816, 2112}},
      {"too wide", {4000, 1000}, {1920, 1080}, {1920, 480}},
      {"100x100 grows to every pixel", {100, 100}, {1920, 1080}, {320, 240}},
      {"too narrow only", {100, 900}, {1920, 1080}, {320, 900}},
      {"screen unknown", {16384, 16384}, {0, 0}, {16384, 16384}},
      {"the largest asked", {16384, 16384}, {1280, 1024}, {1024, 1024}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(FitWindowOnScreen(c.asked, c.usable), c.window) << c.name;
}

TEST(PictureGeometry, GpuPrescaleCoversThePictureOrTheDisplayWithinTheTextureLimit) {
  struct Case {
    PictureSize source;
    PictureSize picture;
    PictureSize display;
    PictureSize maxTexture;
    PictureSize prescaled;
  };
  // clang-format off
  const Case cases[] = {
      {{320, 200}, {1280, 960}, {1600, 1200}, {}, {1280, 1000}},          // 4x5 covers it
      {{720, 400}, {1280, 960}, {1600, 1200}, {}, {1440, 1200}},          // 2x3
      {{720, 400}, {960, 720}, {1280, 1024}, {}, {1440, 800}},            // one step past the display
      {{320, 200}, {16000, 12000}, {1920, 1080}, {}, {1920, 1200}},       // far beyond the display
      {{320, 200}, {16000, 12000}, {}, {}, {16000, 12000}},               // display unknown
      {{320, 200}, {16000, 12000}, {}, {8192, 8192}, {8000, 8000}},       // the renderer's limit
      {{320, 200}, {16000, 12000}, {1920, 1080}, {1024, 1024}, {960, 1000}},
      {{720, 400}, {640, 480}, {640, 480}, {}, {720, 800}},               // never below 1x
      {{720, 400}, {1440, 1200}, {}, {512, 512}, {720, 400}},             // a limit below 1x
      {{320, 200}, {100, 100}, {200, 150}, {}, {320, 200}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(GpuPrescaleSize(c.source, c.picture, c.display, c.maxTexture), c.prescaled)
        << c.picture.width << 'x' << c.picture.height << " on " << c.display.width << 'x'
        << c.display.height;
  }
}

}  // namespace
}  // namespace velquint
