#include "engine/render/accelerated.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/files.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"
#include "pollywick/port.h"

namespace pw {

namespace fs = std::filesystem;

bool isSoftwareRasteriser(const std::string& glRenderer) {
  std::string name;
  for (char c : glRenderer) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Hardware drivers may name LLVM too (their shader compiler): match the rasterisers' own names.
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

namespace render {

namespace {

// What a look at GL depends on: the display, the video driver, GL's own
// switches and the GPU devices present. When any changes, GL is looked at again.
std::string glSetupKey() {
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string key = driver ? driver : "";
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                          "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME"}) {
    const char* v = std::getenv(var);
    key += std::string(" ") + var + "=" + (v ? v : "");
  }
  std::vector<std::string> devices;
  std::error_code ec;
  for (const char* dir : {"/dev/dri", "/dev"})
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (std::string(dir) == "/dev/dri" || name.rfind("nvidia", 0) == 0) devices.push_back(name);
    }
  std::sort(devices.begin(), devices.end());
  for (const std::string& d : devices) key += " " + d;
  return key;
}

std::string glCacheFile() { return xdgCacheHome() + "/pollywick/gl-renderer"; }

// The GL renderer string last seen with this setup; empty when unknown.
std::string rememberedGl() {
  std::string text, err;
  if (!readRegularFile(glCacheFile(), 4096, text, err)) return {};
  const size_t nl = text.find('\n');
  if (nl == std::string::npos || text.substr(0, nl) != glSetupKey()) return {};
  std::string name = text.substr(nl + 1);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

void rememberGl(const std::string& name) {
  if (name.empty() || rememberedGl() == name) return;
  std::error_code ec;
  fs::create_directories(fs::path(glCacheFile()).parent_path(), ec);
  std::string err;
  if (!writeFileAtomically(glCacheFile(), glSetupKey() + "\n" + name + "\n", err))
    log().debug("cannot remember the GL renderer: " + err);
}

// Nothing is drawn with depth or stencil: at 1920x1080 a depth buffer alone
// would take 8 MiB.
void noDepth() {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// OpenGL ES 2 first, as the browser draws: SDL's renderer for it builds
// only the shaders a frame draws with, where its desktop one builds every
// one it has at once (on a GL that compiles on the CPU, 10 MiB that stay).
SDL_Renderer* makeRenderer(SDL_Window* window) {
  const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (!asked || !*asked) {
    // A renderer named by its number draws each call at once unless told to batch.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo ri;
      if (SDL_GetRenderDriverInfo(i, &ri) != 0 || std::strcmp(ri.name, "opengles2") != 0) continue;
      if (SDL_Renderer* r = SDL_CreateRenderer(window, i, flags)) return r;
      log().debug(std::string("no OpenGL ES renderer: ") + SDL_GetError());
    }
    SDL_GL_ResetAttributes();
    noDepth();
  }
  return SDL_CreateRenderer(window, -1, flags);
}

}  // namespace

AcceleratedPath::AcceleratedPath() = default;
AcceleratedPath::~AcceleratedPath() = default;

void AcceleratedPath::lookAtGl(RenderMode mode) {
  if (!port::kChildProcesses) return;  // create() then looks at GL itself
  if (mode != RenderMode::Auto || probe_ || probedNow_ || !rememberedGl().empty()) return;
  probe_ = std::make_unique<GlProbe>();
  probe_->start();  // one that cannot start answers why at once
}

void AcceleratedPath::settleProbe() {
  if (!probe_) return;
  probed_ = probe_->wait();
  probe_.reset();
  probedNow_ = true;
  if (probed_.hasGl) rememberGl(probed_.renderer);
}

bool AcceleratedPath::triesGl(RenderMode mode) {
  if (mode != RenderMode::Auto) return mode == RenderMode::Accelerated;
  lookAtGl(mode);
  settleProbe();
  if (probedNow_) return probed_.hasGl && !isSoftwareRasteriser(probed_.renderer);
  return !isSoftwareRasteriser(rememberedGl());
}

uint32_t AcceleratedPath::windowFlags(RenderMode mode) {
  if (!triesGl(mode)) return 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  noDepth();
  return SDL_WINDOW_OPENGL;
}

SDL_Renderer* AcceleratedPath::create(SDL_Window* window, RenderMode mode) {
  if (mode == RenderMode::Software) {
    choice_ = "asked for with --software";
    return nullptr;
  }
  if (!triesGl(mode)) {
    if (!probedNow_)
      choice_ =
          "GL was " + rememberedGl() + " when last looked at, a software rasteriser; --accelerated uses it anyway";
    else if (!probed_.ok)
      choice_ = probed_.why + "; --accelerated tries GL anyway";
    else if (!probed_.hasGl)
      choice_ = "no accelerated renderer: " + probed_.why;
    else
      choice_ = "GL is " + probed_.renderer + ", a software rasteriser; --accelerated uses it anyway";
    return nullptr;
  }
  SDL_Renderer* r = makeRenderer(window);
  const std::string gl = glRendererName(r);
  rememberGl(gl);
  if (!r) {
    choice_ = std::string("no accelerated renderer: ") + SDL_GetError();
    if (mode == RenderMode::Accelerated) log().warn(choice_ + "; using software");
  } else if (mode == RenderMode::Accelerated) {
    choice_ = "asked for with --accelerated" + (gl.empty() ? "" : "; GL is " + gl);
  } else if (isSoftwareRasteriser(gl)) {
    choice_ = "GL is " + gl + ", a software rasteriser; --accelerated uses it anyway";
    SDL_DestroyRenderer(r);
    r = nullptr;
  } else {
    choice_ = gl.empty() ? "accelerated" : "GL is " + gl;
  }
  return r;
}

}  // namespace render
}  // namespace pw
