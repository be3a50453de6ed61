/*
 * Turns SDL events into calls on the engine's shared input, one event per call to handle.
 * Positions are first scaled to renderer pixels, then sent as pointer 0 for the mouse or 1 and up
 * for fingers. Keys and controller events go to controls_, whose answer is passed back to the
 * caller.
 */
#include "app/window_input.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "pollywick/input.h"

namespace {

// Mouse and touch positions arrive in window points with y down; the engine
// works in renderer pixels with y up.
pw::Vec2 toEngine(SDL_Window* w, pw::Renderer& r, float x, float y) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  // Window and renderer sizes can differ on dense screens: with an 800x600 window and a 1600x1200
  // renderer, point (100, 50) becomes (200, 1100). The max keeps a zero window size from dividing.
  float sx = static_cast<float>(r.width()) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(r.height()) / static_cast<float>(std::max(1, wh));
  return {x * sx, static_cast<float>(r.height()) - y * sy};
}

}  // namespace

WindowInput::WindowInput() {
  // A tablet's accelerometer, where there is one, tilts the games.
  for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
}

WindowInput::~WindowInput() {
  if (accel_) SDL_SensorClose(accel_);
}

// The engine's renderer must exist before the first call, since it is dereferenced for every event
// type.
bool WindowInput::handle(pw::Engine& e, const SDL_Event& ev) {
  SDL_Window* win = e.window();
  pw::Renderer& r = *e.renderer();
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL also sends touches as mouse events; skipping those keeps one finger from pressing as
      // pointer 0 too.
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
        pw::input().pointerDown(0, toEngine(win, r, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
        pw::input().pointerUp(0, toEngine(win, r, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
      return true;
    case SDL_MOUSEWHEEL: {
      float y = ev.wheel.preciseY;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      pw::input().wheel(y);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which != SDL_TOUCH_MOUSEID)
        pw::input().pointerMove(0, toEngine(win, r, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      pw::Vec2 p{ev.tfinger.x * r.width(), (1.f - ev.tfinger.y) * r.height()};
      // Numbers are not reused while a finger stays down: if 1 lifts while 2 holds, the next
      // finger is 3.
      if (ev.type == SDL_FINGERDOWN) fingers_[ev.tfinger.fingerId] = nextFinger_++;
      auto it = fingers_.find(ev.tfinger.fingerId);
      // A move or lift whose press was not seen here has no number, so it is dropped.
      if (it == fingers_.end()) return true;
      if (ev.type == SDL_FINGERDOWN) pw::input().pointerDown(it->second, p);
      if (ev.type == SDL_FINGERMOTION) pw::input().pointerMove(it->second, p);
      if (ev.type == SDL_FINGERUP) {
        pw::input().pointerUp(it->second, p);
        fingers_.erase(it);
      }
      if (fingers_.empty()) nextFinger_ = 1;
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return controls_.handle(ev);
    case SDL_SENSORUPDATE: {
      // Android-style axes: x to the right, in units of g.
      const float* d = ev.sensor.data;
      pw::input().setAccelerometer(
          {d[0] / SDL_STANDARD_GRAVITY, d[1] / SDL_STANDARD_GRAVITY, d[2] / SDL_STANDARD_GRAVITY});
      return true;
    }
    default: return false;
  }
}
