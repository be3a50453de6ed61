// The accelerated path's set-up: whether a window draws through GL at all
// (a look at GL in a child process, remembered per display and devices), the
// GL context its window is made for, and the renderer made on it. It knows
// nothing of what is drawn: the Renderer draws the same on either path.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/gl_probe.h"

struct SDL_Window;
struct SDL_Renderer;

namespace pw {

// Which renderer a window gets: chosen by itself, or forced from the command line.
enum class RenderMode : int { Auto, Software, Accelerated };

// A GL renderer string that names a rasteriser running on the CPU, where
// SDL's own software renderer is the faster path.
bool isSoftwareRasteriser(const std::string& glRenderer);

namespace render {

class AcceleratedPath {
 public:
  AcceleratedPath();
  ~AcceleratedPath();
  AcceleratedPath(const AcceleratedPath&) = delete;
  AcceleratedPath& operator=(const AcceleratedPath&) = delete;

  // Auto with nothing remembered: starts the look at GL (a child process) now,
  // so that it runs while the first scene loads.
  void lookAtGl(RenderMode mode);
  // Whether this mode tries GL: not for software, nor by itself where GL is
  // a software rasteriser or the look at it failed.
  bool triesGl(RenderMode mode);
  // The flags a window drawn in this mode is made with; for GL, the context
  // it is made for is asked for too, so the renderer need not make the
  // window again.
  uint32_t windowFlags(RenderMode mode);
  // The GL renderer for the window, or null when this mode takes the
  // software path or GL cannot be had; choice() says why.
  SDL_Renderer* create(SDL_Window* window, RenderMode mode);
  // Why the path was taken or not, for the log.
  const std::string& choice() const { return choice_; }
  // The choice once the software path is taken instead.
  void setChoice(std::string why) { choice_ = std::move(why); }

 private:
  void settleProbe();

  std::string choice_;
  std::unique_ptr<GlProbe> probe_;
  GlProbeResult probed_;
  bool probedNow_ = false;
};

}  // namespace render
}  // namespace pw
