/*
 * Checks that IsSoftwareRasterizer tells drawing on the processor from drawing on a graphics card,
 * using SDL's renderer name and a text describing the device behind it.
 */
#include "frontends/sdl/renderer_probe.h"

#include <gtest/gtest.h>

namespace velquint {
namespace {

TEST(RendererProbe, SoftwareRasterizersAreKnownByTheRendererAndItsDevice) {
  struct Case {
    const char* renderer;
    const char* gl;
    bool software;
  };
  // The whole device text counts, not its beginning: llvmpipe is found in capitals, inside zink's
  // brackets and after another card's name. Near misses must stay false: LLVM alone appears in a
  // hardware driver's text, and the 1414 prefix is shared by a device that is not a software one.
  // An empty text proves nothing, so the renderer name decides.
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
      {"direct3d", "1414:008c Microsoft Basic Render Driver", true},
      {"direct3d11", "1414:008c Microsoft Basic Render Driver", true},
      {"direct3d", "1414:008d Microsoft Hyper-V Video", false},
      {"direct3d", "10de:2484 NVIDIA GeForce RTX 3070", false},
      {"direct3d", "8086:3e92 Intel(R) UHD Graphics 630", false},
      {"direct3d", "10de:06cd NVIDIA GeForce GTX 470; OpenGL: llvmpipe (LLVM 15.0.6, 256 bits)",
       true},
      {"direct3d", "10de:2484 NVIDIA GeForce RTX 3070; OpenGL: NVIDIA GeForce RTX 3070/PCIe/SSE2",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSoftwareRasterizer(c.renderer, c.gl), c.software) << c.renderer << ": " << c.gl;
  }
}

}  // namespace
}  // namespace velquint
