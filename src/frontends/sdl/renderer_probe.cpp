/*
 * Finds out which renderer SDL picks by running this same program as a short-lived child.
 * ProbeRenderer starts the child with an environment variable set; there RunRendererProbeIfAsked
 * makes a hidden window and renderer, prints two lines, the renderer's name and its device, and
 * exits. The parent reads them from a pipe under one deadline, and any failure comes back as no
 * answer. IsSoftwareRasterizer then judges such a pair of names.
 */
#include "frontends/sdl/renderer_probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(_WIN32)
#include <d3d11.h>
#include <d3d9.h>
#include <dxgi.h>
#include <windows.h>
#endif

#include "frontends/common/child_process.h"
#include "frontends/common/platform.h"

namespace velquint {
namespace {

// Its mere presence marks the child, whatever its value; both sides of the probe test it.
constexpr char kProbeVariable[] = "VELQUINT_RENDERER_PROBE";
constexpr auto kProbeTimeLimit = std::chrono::seconds(5);
constexpr auto kReadStep = std::chrono::milliseconds(2);
constexpr std::string_view kSoftwareRasterizers[] = {"llvmpipe", "softpipe", "swrast"};
// Direct3D's adapter names of Microsoft's software rasterizer (WARP), by vendor and device.
constexpr std::string_view kSoftwareAdapter = "1414:008c ";

// Needs a current OpenGL context and returns empty without one. glGetString is looked up through
// SDL, so this code need not link to an OpenGL library.
std::string GlRendererName() {
  if (!SDL_GL_GetCurrentContext()) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

#if defined(_WIN32)
std::string AdapterName(unsigned vendor, unsigned device, const std::string& description) {
  char ids[16];
  // The masks hold each id to four digits, so the text is ten characters and fits `ids`. Vendor
  // 0x1414 with device 0x8c gives "1414:008c ", the very prefix kSoftwareAdapter is compared with,
  // so the two formats must change together.
  std::snprintf(ids, sizeof ids, "%04x:%04x ", vendor & 0xFFFF, device & 0xFFFF);
  return ids + description;
}

// SDL returns null for a renderer of another kind, so at most one branch runs. The device comes
// with a reference of its own, which is released here; the other interfaces are released only if
// the chain of calls got as far as filling them.
std::string Direct3dAdapterName(SDL_Renderer* renderer) {
  std::string name;
  if (IDirect3DDevice9* device = SDL_RenderGetD3D9Device(renderer)) {
    IDirect3D9* d3d = nullptr;
    D3DDEVICE_CREATION_PARAMETERS made{};
    D3DADAPTER_IDENTIFIER9 id{};
    if (SUCCEEDED(device->GetDirect3D(&d3d)) && SUCCEEDED(device->GetCreationParameters(&made)) &&
        SUCCEEDED(d3d->GetAdapterIdentifier(made.AdapterOrdinal, 0, &id))) {
      name = AdapterName(id.VendorId, id.DeviceId, id.Description);
    }
    if (d3d) d3d->Release();
    device->Release();
  } else if (ID3D11Device* device11 = SDL_RenderGetD3D11Device(renderer)) {
    IDXGIDevice* dxgi = nullptr;
    IDXGIAdapter* adapter = nullptr;
    DXGI_ADAPTER_DESC desc{};
    if (SUCCEEDED(
            device11->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi))) &&
        SUCCEEDED(dxgi->GetAdapter(&adapter)) && SUCCEEDED(adapter->GetDesc(&desc))) {
      char description[sizeof desc.Description];
      WideCharToMultiByte(CP_UTF8, 0, desc.Description, -1, description, sizeof description,
                          nullptr, nullptr);
      name = AdapterName(desc.VendorId, desc.DeviceId, description);
    }
    if (adapter) adapter->Release();
    if (dxgi) dxgi->Release();
    device11->Release();
  }
  return name;
}
#endif

}  // namespace

bool IsSoftwareRasterizer(std::string_view rendererName, std::string_view device) {
  if (rendererName == "software") return true;
  if (device.starts_with(kSoftwareAdapter)) return true;
  // Searched in lower case and anywhere in the text, so a name is also found after the "; OpenGL:
  // " that the probe may append.
  std::string lower(device);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(std::begin(kSoftwareRasterizers), std::end(kSoftwareRasterizers),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

std::string RendererDeviceName(SDL_Renderer* renderer) {
#if defined(_WIN32)
  if (std::string adapter = Direct3dAdapterName(renderer); !adapter.empty()) return adapter;
#else
  (void)renderer;
#endif
  return GlRendererName();
}

void RunRendererProbeIfAsked() {
  if (!std::getenv(kProbeVariable)) return;
  // Must precede SDL_Init. Otherwise SDL would turn an interrupt into a quit event, which this
  // process, having no event loop, would never act on.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(1);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  // Asks with the flags the window itself uses, as other flags could make SDL choose another
  // renderer.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, kWindowRendererFlags) : nullptr;
  SDL_RendererInfo info{};
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) std::_Exit(1);
  std::string device = RendererDeviceName(renderer);
#if defined(_WIN32)
  // Wine draws Direct3D with the host's OpenGL and names a card of its own choosing: what OpenGL
  // names in a window of its own tells there whether a software rasterizer draws.
  SDL_Window* glWindow = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  // Creating the context also makes it current, so GlRendererName asks this one.
  if (glWindow && SDL_GL_CreateContext(glWindow)) device += "; OpenGL: " + GlRendererName();
#endif
  std::printf("%s\n%s\n", info.name, device.c_str());
  // _Exit does not flush stdio, so without this the names could be lost in the buffer.
  std::fflush(stdout);
  // The driver's own clean-up is of no use to a process that ends here.
  std::_Exit(0);
}

std::optional<RendererNames> ProbeRenderer() {
  // Stops a chain of processes if a program reaches this without having called
  // RunRendererProbeIfAsked first.
  if (std::getenv(kProbeVariable)) return std::nullopt;  // never a probe of a probe
  const std::filesystem::path self = ExecutablePath();
  int readEnd = -1;
  int writeEnd = -1;
  if (self.empty() || !MakePipe(readEnd, writeEnd)) return std::nullopt;
  ChildProcess probe;
  const int spawned = probe.Start({.program = self,
                                   .arguments = {"velquint-renderer-probe"},
                                   .environment = {std::string(kProbeVariable) + "=1"},
                                   .descriptors = {{0, -1}, {1, writeEnd}, {2, -1}}});
  // The parent must drop its own copy of the write end: while it is open the pipe never reports
  // its end, and the loop below would run into the deadline.
  CloseDescriptor(writeEnd);
  std::string text;
  if (spawned == 0) {
    const auto deadline = std::chrono::steady_clock::now() + kProbeTimeLimit;
    for (;;) {
      if (std::chrono::steady_clock::now() >= deadline) {
        probe.Kill();
        text.clear();
        break;
      }
      // Polls rather than blocking in a read, so a child that hangs in its driver cannot hold the
      // parent past the deadline.
      if (!ReadWouldNotWait(readEnd)) {
        std::this_thread::sleep_for(kReadStep);
        continue;
      }
      std::array<std::uint8_t, 256> buffer{};
      const std::ptrdiff_t got = ReadSome(readEnd, buffer);
      if (got <= 0) break;
      text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got));
    }
    // The end of the output is not yet success: the child must also exit with 0 by the same
    // deadline. A missing status counts as -1, and the text is dropped.
    if (probe.running() && probe.Wait(deadline).value_or(-1) != 0) text.clear();
    if (probe.running()) probe.Kill();
  }
  CloseDescriptor(readEnd);
  // For "opengl\nllvmpipe\n" the line ends are at 6 and 15, so the device is the 15 - 6 - 1 = 8
  // characters from 7. Text cleared above has no line end and gives nothing.
  const auto firstLine = text.find('\n');
  if (firstLine == std::string::npos) return std::nullopt;
  const auto secondLine = text.find('\n', firstLine + 1);
  return RendererNames{
      text.substr(0, firstLine),
      text.substr(firstLine + 1, secondLine == std::string::npos ? std::string::npos
                                                                 : secondLine - firstLine - 1)};
}

}  // namespace velquint
