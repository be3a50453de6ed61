// Renderer set-up: the window's renderer (accelerated unless its GL is a
// software rasteriser, else software) or a software renderer on a memory
// surface for headless runs, and their teardown.
#include "engine/render/render.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/files.h"
#include "engine/render/gl_probe.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"
#include "pollywick/port.h"

namespace pw {

namespace fs = std::filesystem;

Renderer::Renderer() = default;
Renderer::~Renderer() { shutdown(); }

static void commonHints() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); }

// Texture formats that match the output: see-through ones with alpha added
// to the output's own layout, opaque ones in that layout itself.
static void outputFormats(Uint32 output, Uint32& alpha, Uint32& opaque) {
  alpha = opaque = SDL_PIXELFORMAT_ARGB8888;
  if (output == SDL_PIXELFORMAT_RGB888) opaque = SDL_PIXELFORMAT_RGB888;
  if (output == SDL_PIXELFORMAT_BGR888) alpha = SDL_PIXELFORMAT_ABGR8888, opaque = SDL_PIXELFORMAT_BGR888;
  if (output == SDL_PIXELFORMAT_ABGR8888) alpha = opaque = SDL_PIXELFORMAT_ABGR8888;
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
  std::string name;
  for (char c : glRenderer) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Hardware drivers may name LLVM too (their shader compiler): match the rasterisers' own names.
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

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

}  // namespace

void Renderer::lookAtGl(RenderMode mode) {
  if (!port::kChildProcesses) return;  // init then looks at GL itself
  if (mode != RenderMode::Auto || probe_ || probedNow_ || !rememberedGl().empty()) return;
  probe_ = std::make_unique<GlProbe>();
  probe_->start();  // one that cannot start answers why at once
}

void Renderer::settleProbe() {
  if (!probe_) return;
  probed_ = probe_->wait();
  probe_.reset();
  probedNow_ = true;
  if (probed_.hasGl) rememberGl(probed_.renderer);
}

bool Renderer::triesGl(RenderMode mode) {
  if (mode != RenderMode::Auto) return mode == RenderMode::Accelerated;
  lookAtGl(mode);
  settleProbe();
  if (probedNow_) return probed_.hasGl && !isSoftwareRasteriser(probed_.renderer);
  return !isSoftwareRasteriser(rememberedGl());
}

bool Renderer::init(SDL_Window* window, RenderMode mode) {
  commonHints();
  window_ = window;
  if (mode == RenderMode::Software) {
    choice_ = "asked for with --software";
  } else if (!triesGl(mode)) {
    if (!probedNow_)
      choice_ =
          "GL was " + rememberedGl() + " when last looked at, a software rasteriser; --accelerated uses it anyway";
    else if (!probed_.ok)
      choice_ = probed_.why + "; --accelerated tries GL anyway";
    else if (!probed_.hasGl)
      choice_ = "no accelerated renderer: " + probed_.why;
    else
      choice_ = "GL is " + probed_.renderer + ", a software rasteriser; --accelerated uses it anyway";
  } else {
    r_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    const std::string gl = glRendererName(r_);
    rememberGl(gl);
    if (!r_) {
      choice_ = std::string("no accelerated renderer: ") + SDL_GetError();
      if (mode == RenderMode::Accelerated) log().warn(choice_ + "; using software");
    } else if (mode == RenderMode::Accelerated) {
      choice_ = "asked for with --accelerated" + (gl.empty() ? "" : "; GL is " + gl);
    } else if (isSoftwareRasteriser(gl)) {
      choice_ = "GL is " + gl + ", a software rasteriser; --accelerated uses it anyway";
      SDL_DestroyRenderer(r_);
      r_ = nullptr;
    } else {
      choice_ = gl.empty() ? "accelerated" : "GL is " + gl;
    }
  }
  if (!r_) {
    // The software frame goes to the window as it is, not through GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r_) {
    log().error(std::string("cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo ri;
  SDL_GetRendererInfo(r_, &ri);
  driver_ = ri.name;
  accelerated_ = (ri.flags & SDL_RENDERER_ACCELERATED) != 0;
  if (!accelerated_)
    outputFormats(SDL_GetWindowPixelFormat(window), alphaFormat_, opaqueFormat_);
  else
    alphaFormat_ = opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
  // The software renderer reports vsync yet presents at once.
  vsync_ = accelerated_ && (ri.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  log().debug("renderer: " + driver_ + " (" + choice_ + ")");
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  updateOutputSize();
  return true;
}

bool Renderer::initHeadless(int w, int h) {
  commonHints();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) return false;
  r_ = SDL_CreateSoftwareRenderer(surface_);
  if (!r_) return false;
  driver_ = "software (headless)";
  outputFormats(surface_->format->format, alphaFormat_, opaqueFormat_);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  w_ = w;
  h_ = h;
  return true;
}

void Renderer::resizeHeadless(int w, int h) {
  dropCaches();
  dropTargets();  // they belong to the renderer about to go
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
  initHeadless(w, h);
}

void Renderer::dropTargets() {
  kept_frame_.drop();
  soft_.drop();
  kept_ = false;
}

void Renderer::updateOutputSize() {
  if (r_ && !surface_) SDL_GetRendererOutputSize(r_, &w_, &h_);
}

void Renderer::shutdown() {
  pictures_.clear();
  dropCaches();
  dropTargets();
  for (auto& [px, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
  r_ = nullptr;
  surface_ = nullptr;
}

void Renderer::dropCaches() {
  if (ring_) SDL_DestroyTexture(ring_);
  ring_ = nullptr;
  ringKey_.clear();
  cache_.clear();
  kept_frame_.recount();
  soft_.drop();
}

void Renderer::counted(const char* key, SDL_Texture* t) {
  int w = 0, h = 0;
  if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0)
    cache_.hold(key, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  else
    cache_.release(key);
}

void Renderer::present() {
  if (r_ && !surface_) {
    if (presentAll_ || !persistent() || !window_) {
      SDL_RenderPresent(r_);
    } else if (!presentBoxes_.empty()) {
      std::vector<SDL_Rect> rects;
      for (const render::Box& b : presentBoxes_) rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
      SDL_RenderFlush(r_);
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
  }
  presentBoxes_.clear();
  presentAll_ = false;
}

}  // namespace pw
