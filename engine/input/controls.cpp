/*
 * Each SDL event is looked up in small tables and passed on as a call on the shared Input from
 * inputDevice(), which queues and merges what it is told. Stick values go through a dead zone
 * first. The open controller is the one piece of state kept here: pad_ is set when a controller
 * arrives while none is open, and cleared when that same one leaves.
 */
#include "engine/input/controls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace pw {

namespace {

// On false, out is left unwritten, so the caller must test the result before it uses the key.
bool keyOf(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_ESCAPE: out = Key::Escape; return true;
    default: return false;
  }
}

bool buttonOf(Uint8 b, PadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::Right; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::Down; return true;
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::ShoulderLeft; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::ShoulderRight; return true;
    default: return false;
  }
}

// A resting stick reads a little off centre: that is no tilt.
float stick(Sint16 raw) {
  // The rest of the range is stretched so that tilt starts from 0 at the edge of the dead zone:
  // 0.15 gives 0, 0.5 gives 0.35 / 0.85, about 0.41, and 1 still gives 1. The clamp is for -32768,
  // which would fall just below -1.
  constexpr float kDeadZone = 0.15f;
  float x = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
  float m = std::fabs(x);
  return m < kDeadZone ? 0.f : std::copysign((m - kDeadZone) / (1 - kDeadZone), x);
}

}  // namespace

Controls::~Controls() {
  if (pad_) SDL_GameControllerClose(pad_);
}

bool Controls::handle(const SDL_Event& ev) {
  Input& in = inputDevice();
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k;
      // A key without a meaning here is reported as not taken.
      if (!keyOf(ev.key.keysym.sym, k)) return false;
      // A held key repeats; the focus moves once per press.
      if (ev.type == SDL_KEYDOWN && ev.key.repeat) return true;
      in.key(k, ev.type == SDL_KEYDOWN, (ev.key.keysym.mod & KMOD_SHIFT) != 0);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (!pad_) pad_ = SDL_GameControllerOpen(ev.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // On removal SDL gives an instance id, while on arrival it gives a device index, so the two
      // cannot be compared directly.
      if (pad_ && ev.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_))) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        // Nothing stays held by a controller that has gone.
        in.setStick(0);
        in.setStickY(0);
        // Buttons that were not down can be released too, since Input::nav drops an up for a
        // command that is not held.
        for (PadButton b :
             {PadButton::Left, PadButton::Right, PadButton::Up, PadButton::Down, PadButton::South, PadButton::East,
              PadButton::West, PadButton::North, PadButton::ShoulderLeft, PadButton::ShoulderRight})
          in.padButton(b, false);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) in.setStick(stick(ev.caxis.value));
      // The stick reads y downwards; the engine's y is up.
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) in.setStickY(-stick(ev.caxis.value));
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton b;
      // A button missing from the table does nothing but still counts as taken.
      if (buttonOf(ev.cbutton.button, b)) in.padButton(b, ev.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    default: return false;
  }
}

}  // namespace pw
