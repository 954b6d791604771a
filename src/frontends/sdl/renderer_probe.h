// Which renderer SDL would give the window, asked of a child process. Making an OpenGL context
// loads the driver, and a software rasterizer once loaded holds some 70 MB for the rest of the
// run: where the window then scales on the CPU it need never load it itself.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace velquint {

struct RendererNames {
  std::string renderer;  // SDL's name: "opengl", "opengles2", "direct3d", "software", ...
  std::string device;    // RendererDeviceName's
};

// Whether a renderer draws on the CPU: SDL's "software" one, OpenGL whose renderer string names
// Mesa's llvmpipe, softpipe or swrast (every VM, remote desktop and GPU-less machine), or
// Direct3D on Microsoft's software adapter (WARP, the "Basic Render Driver": vendor 1414,
// device 008c) or, under wine, with OpenGL on one of Mesa's (ProbeRenderer's device says both).
bool IsSoftwareRasterizer(std::string_view rendererName, std::string_view device);

// What `renderer` draws with: OpenGL's renderer string (a renderer made with OpenGL leaves its
// context current), or Direct3D's adapter as "VVVV:DDDD description" (its vendor and device ids
// in hexadecimal); empty for others.
std::string RendererDeviceName(SDL_Renderer* renderer);

// The flags the window asks its renderer with.
inline constexpr Uint32 kWindowRendererFlags =
    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;

// First thing in main() of a program that shows an SdlWindow: in the probe's child process it
// makes the renderer in a hidden window, prints its names and ends the process.
void RunRendererProbeIfAsked();

// Runs this program as the probe; nothing when that fails or takes over a few seconds.
std::optional<RendererNames> ProbeRenderer();

}  // namespace velquint
