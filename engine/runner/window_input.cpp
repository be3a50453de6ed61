#include "engine/runner/window_input.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/runner/engine.h"

namespace pw {

namespace {

// Mouse and touch positions arrive in window points with y down; the engine
// works in renderer pixels with y up.
Vec2 toEngine(SDL_Window* w, Renderer& r, float x, float y) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  float sx = static_cast<float>(r.width()) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(r.height()) / static_cast<float>(std::max(1, wh));
  return {x * sx, static_cast<float>(r.height()) - y * sy};
}

}  // namespace

void WindowInput::openSensor() {
  // A tablet's accelerometer, where there is one, tilts the games.
  for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
}

WindowInput::~WindowInput() {
  if (accel_) SDL_SensorClose(accel_);
}

bool WindowInput::handle(Engine& e, const SDL_Event& ev) {
  SDL_Window* win = e.window();
  Renderer& r = *e.renderer();
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
        inputDevice().pointerDown(0,
                                  toEngine(win, r, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
        inputDevice().pointerUp(0, toEngine(win, r, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
      return true;
    case SDL_MOUSEWHEEL: {
      float y = ev.wheel.preciseY;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      inputDevice().wheel(y);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which != SDL_TOUCH_MOUSEID)
        inputDevice().pointerMove(0,
                                  toEngine(win, r, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vec2 p{ev.tfinger.x * r.width(), (1.f - ev.tfinger.y) * r.height()};
      if (ev.type == SDL_FINGERDOWN) fingers_[ev.tfinger.fingerId] = nextFinger_++;
      auto it = fingers_.find(ev.tfinger.fingerId);
      if (it == fingers_.end()) return true;
      if (ev.type == SDL_FINGERDOWN) inputDevice().pointerDown(it->second, p);
      if (ev.type == SDL_FINGERMOTION) inputDevice().pointerMove(it->second, p);
      if (ev.type == SDL_FINGERUP) {
        inputDevice().pointerUp(it->second, p);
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
      inputDevice().setAccelerometer(
          {d[0] / SDL_STANDARD_GRAVITY, d[1] / SDL_STANDARD_GRAVITY, d[2] / SDL_STANDARD_GRAVITY});
      return true;
    }
    default: return false;
  }
}

bool WindowInput::pump(Engine& e) {
  bool open = true;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (handle(e, ev)) continue;
    switch (ev.type) {
      case SDL_QUIT: open = false; break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: e.renderer()->invalidate(); break;
      case SDL_WINDOWEVENT:
        // What the window showed may be gone: show the kept frame again.
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_RESTORED ||
            ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          e.presentAgain();
        break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat && ev.key.keysym.sym == SDLK_F11 && !e.options().kiosk) toggleFullscreen(e.window());
        break;
      default: break;
    }
  }
  return open;
}

// F11. Leaving full screen returns to the window's earlier size (the size
// asked for at start, when the app began full screen), within the desktop's
// usable area, rather than to a window as large as the screen whose bottom
// hangs under the panels.
void WindowInput::toggleFullscreen(SDL_Window* win) {
  if (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(win, 0);
    SDL_Rect usable;
    int w = windowedW_, h = windowedH_;
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(win)), &usable) == 0) {
      w = std::min(w, usable.w);
      h = std::min(h, usable.h);
    }
    SDL_SetWindowSize(win, w, h);
    SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    SDL_GetWindowSize(win, &windowedW_, &windowedH_);
    // Without a window manager nothing resizes the window for us: the whole
    // screen first, as at start.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(win)), &screen) == 0) {
      SDL_SetWindowPosition(win, screen.x, screen.y);
      SDL_SetWindowSize(win, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

}  // namespace pw
