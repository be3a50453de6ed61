// The window's events as the engine takes them: mouse and fingers as
// touches, keys and a game controller as keys, tilt and focus commands, and
// the motion sensor as tilt; and the desktop window's own (closing,
// exposure, F11 for full screen). Shared by the desktop's loop and the
// browser's.
#pragma once
#include <SDL.h>

#include <map>

#include "engine/input/controls.h"

namespace pw {

class Engine;

class WindowInput {
 public:
  // The window's size to come back to when it leaves full screen.
  explicit WindowInput(int windowedW = 0, int windowedH = 0) : windowedW_(windowedW), windowedH_(windowedH) {
    openSensor();
  }
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Takes one event; false for those it leaves to the loop (quitting,
  // the window's own, keys the app does not use, such as F11).
  bool handle(Engine& e, const SDL_Event& ev);
  // Takes every waiting event, the window's own too; false once the window
  // is asked to close.
  bool pump(Engine& e);

 private:
  std::map<SDL_FingerID, int> fingers_;  // touchscreen ids -> small finger numbers
  int nextFinger_ = 1;
  Controls controls_;
  SDL_Sensor* accel_ = nullptr;
  int windowedW_, windowedH_;
  void openSensor();
  void toggleFullscreen(SDL_Window* win);
};

}  // namespace pw
