// The keyboard and game controllers as SDL reports them, turned into keys,
// tilt and focus commands. The window loop hands over every event; the first
// controller that comes is opened, and let go when it leaves.
#pragma once

union SDL_Event;
struct _SDL_GameController;

namespace pw {

class Controls {
 public:
  Controls() = default;
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  // True when the event was a key's or a controller's, and was taken.
  bool handle(const SDL_Event& ev);
  bool hasController() const { return pad_ != nullptr; }

 private:
  _SDL_GameController* pad_ = nullptr;
};

}  // namespace pw
