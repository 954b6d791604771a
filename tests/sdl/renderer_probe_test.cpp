/*
 * Checks from a table of renderer and OpenGL names which count as software rasterizers.
 */
#include "frontends/sdl/renderer_probe.h"

#include <gtest/gtest.h>

namespace velquint {
namespace {

// The match ignores case and finds llvmpipe inside zink's longer name. LLVM alone must not count,
// because the Radeon's hardware driver names it too.
TEST(RendererProbe, SoftwareRasterizersAreKnownByTheRendererAndItsOpenGlName) {
  struct Case {
    const char* renderer;
    const char* gl;
    bool software;
  };
  const Case cases[] = {
      {"software", "", true},
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengl", "softpipe", true},
      {"opengl", "Software Rasterizer (swrast)", true},
      {"opengles2", "LLVMPIPE", true},
      {"opengl", "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"opengl", "virgl", false},
      {"opengl", "", false},
      {"direct3d11", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSoftwareRasterizer(c.renderer, c.gl), c.software) << c.renderer << ": " << c.gl;
  }
}

}  // namespace
}  // namespace velquint
