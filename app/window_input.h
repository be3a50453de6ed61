// The window's events as the engine takes them: mouse and fingers as
// touches, keys and a game controller as keys, tilt and focus commands, and
// the motion sensor as tilt. Shared by the desktop's loop and the browser's.
#pragma once
#include <SDL.h>

#include <map>

#include "engine/input/controls.h"

namespace pw {
class Engine;
}

class WindowInput {
 public:
  WindowInput();
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Takes one event; false for those it leaves to the loop (quitting,
  // the window's own, keys the app does not use, such as F11).
  bool handle(pw::Engine& e, const SDL_Event& ev);

 private:
  std::map<SDL_FingerID, int> fingers_;  // touchscreen ids -> small finger numbers
  int nextFinger_ = 1;
  pw::Controls controls_;
  SDL_Sensor* accel_ = nullptr;
};
