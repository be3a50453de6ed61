#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pw {

void Input::pointerDown(int finger, Vec2 pos) {
  if (finger < kFocusFinger) fingerDown_ = true;
  queue_.push_back({Event::Down, finger, pos});
}
void Input::pointerMove(int finger, Vec2 pos) { queue_.push_back({Event::Move, finger, pos}); }
void Input::pointerUp(int finger, Vec2 pos, bool cancelled) {
  queue_.push_back({cancelled ? Event::Cancel : Event::Up, finger, pos});
}
void Input::keyDown(Key k) { pendingDown_[static_cast<int>(k)] = true; }
void Input::keyHeld(Key k, bool held) { held_[static_cast<int>(k)] = held; }

void Input::key(Key k, bool down, bool shift) {
  if (down) pendingDown_[static_cast<int>(k)] = true;
  held_[static_cast<int>(k)] = down;
  switch (k) {
    case Key::Left: nav(Nav::Left, down); break;
    case Key::Right: nav(Nav::Right, down); break;
    case Key::Up: nav(Nav::Up, down); break;
    case Key::Down: nav(Nav::Down, down); break;
    case Key::Tab: nav(shift ? Nav::Prev : Nav::Next, down); break;
    case Key::Space:
    case Key::Enter: nav(Nav::Press, down); break;
    case Key::Escape: nav(Nav::Back, down); break;
    case Key::Count: break;
  }
}

void Input::keyTap(Key k) {
  key(k, true);
  // Still held at the start of the frame it came in, let go at the next.
  tapped_[static_cast<int>(k)] = 2;
}

void Input::releaseTapped() {
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (tapped_[k] > 0 && --tapped_[k] == 0) key(static_cast<Key>(k), false);
}

void Input::padButton(PadButton b, bool down) {
  switch (b) {
    case PadButton::Left:
      padHeld(Key::Left, down);
      nav(Nav::Left, down);
      break;
    case PadButton::Right:
      padHeld(Key::Right, down);
      nav(Nav::Right, down);
      break;
    case PadButton::Up: nav(Nav::Up, down); break;
    case PadButton::Down: nav(Nav::Down, down); break;
    case PadButton::South:
    case PadButton::West:
    case PadButton::North: nav(Nav::Press, down); break;
    case PadButton::East: nav(Nav::Back, down); break;
    case PadButton::ShoulderLeft: nav(Nav::Prev, down); break;
    case PadButton::ShoulderRight: nav(Nav::Next, down); break;
  }
}

// Two sources of one command (Space and Enter, the stick and the d-pad)
// make one press: a second down while held, or an up when not held, is dropped.
void Input::nav(Nav n, bool down) {
  bool& held = navHeld_[static_cast<int>(n)];
  if (held == down) return;
  held = down;
  navQueue_.push_back({n, down});
}

std::vector<NavEvent> Input::takeNav() { return std::exchange(navQueue_, {}); }

bool Input::takeFingerDown() { return std::exchange(fingerDown_, false); }

namespace {
// Past half way the stick moves the focus once; it must come back near the
// middle before it moves it again.
void stickNav(Input& in, float v, Nav negative, Nav positive) {
  constexpr float kPush = 0.5f, kRest = 0.3f;
  if (v <= -kPush) {
    in.nav(positive, false);
    in.nav(negative, true);
  } else if (v >= kPush) {
    in.nav(negative, false);
    in.nav(positive, true);
  } else if (std::fabs(v) < kRest) {
    in.nav(negative, false);
    in.nav(positive, false);
  }
}
}  // namespace

void Input::setStick(float x) {
  stick_ = x;
  stickNav(*this, x, Nav::Left, Nav::Right);
}

void Input::setStickY(float y) {
  stickY_ = y;
  stickNav(*this, y, Nav::Down, Nav::Up);
}
void Input::padHeld(Key k, bool held) { padHeld_[static_cast<int>(k)] = held; }
void Input::setAccelerometer(Vec3 a) {
  hasAccelerometer_ = true;
  deviceAccel_ = a;
}
void Input::setTiltOverride(float x) {
  tiltOverride_ = true;
  accel_.x = x;
}

const Touch* InputReader::touch(int finger) const {
  for (auto& t : touches_)
    if (t.fingerId == finger) return &t;
  return nullptr;
}

void Input::beginFrame(float dt) {
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;

  // One phase change per finger per frame: a down and an up that arrive
  // together are seen as a began frame, then an ended frame.
  std::vector<Event> later;
  std::vector<int> blocked;
  for (const Event& e : queue_) {
    if (std::find(blocked.begin(), blocked.end(), e.finger) != blocked.end()) {
      later.push_back(e);
      continue;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.finger; });
    switch (e.type) {
      case Event::Down:
        if (it == touches_.end()) {
          touches_.push_back({e.finger, e.pos, TouchPhase::Began});
          blocked.push_back(e.finger);
        }
        break;
      case Event::Move:
        if (it != touches_.end() && it->position != e.pos) {
          it->position = e.pos;
          if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
        }
        break;
      case Event::Up:
      case Event::Cancel:
        if (it != touches_.end()) {
          if (it->phase == TouchPhase::Began) {
            later.push_back(e);
            blocked.push_back(e.finger);
          } else {
            it->position = e.pos;
            it->phase = e.type == Event::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            blocked.push_back(e.finger);
          }
        }
        break;
    }
  }
  queue_ = std::move(later);

  wheel_ = pendingWheel_;
  pendingWheel_ = 0;
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    down_[k] = pendingDown_[k];
    pendingDown_[k] = false;
  }

  if (tiltOverride_) return;
  if (hasAccelerometer_) {
    accel_ = deviceAccel_;
    return;
  }
  // Without an accelerometer, what is held tilts the "device" smoothly.
  const int L = static_cast<int>(Key::Left), R = static_cast<int>(Key::Right);
  float target = stick_;
  if (padHeld_[L]) target -= kHeldTilt;
  if (padHeld_[R]) target += kHeldTilt;
  if (sources_.heldArrows) {
    if (held_[L]) target -= kHeldTilt;
    if (held_[R]) target += kHeldTilt;
  }
  if (sources_.pointerHalves && screenWidth_ > 0) {
    // One side at a time: fingers on both halves cancel out.
    int side = 0;
    for (const Touch& t : touches_)
      if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
        side += t.position.x < screenWidth_ / 2 ? -1 : 1;
    target += kHeldTilt * static_cast<float>(std::clamp(side, -1, 1));
  }
  target = std::clamp(target, -1.f, 1.f);
  float stepMax = 4.f * dt;
  float diff = target - accel_.x;
  accel_.x += std::clamp(diff, -stepMax, stepMax);
}

bool Input::busy() const {
  if (!touches_.empty() || !queue_.empty() || stick_ != 0 || stickY_ != 0 || wheel_ != 0 || pendingWheel_ != 0 ||
      !navQueue_.empty())
    return true;
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (held_[k] || padHeld_[k] || pendingDown_[k] || down_[k] || tapped_[k] > 0) return true;
  for (bool held : navHeld_)
    if (held) return true;
  // A device's own tilt comes with its events; a tilt made up from what is held eases back to 0.
  return !hasAccelerometer_ && accel_.x != 0;
}

void Input::reset() { *this = Input(); }

Input& inputDevice() {
  static Input i;
  return i;
}

const InputReader& input() { return inputDevice(); }
void setTiltSources(TiltSources s) { inputDevice().setTiltSources(s); }

}  // namespace pw
