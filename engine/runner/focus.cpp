#include "engine/runner/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/runner/engine.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

namespace pw {

const char* const kScanKey = "SCAN";
const char* const kScanSpeedKey = "SCAN_MS";

namespace {

// The ring, from the first key of the run until a finger touches the screen.
bool gShown = false;
Focus* gFocus = nullptr;  // the running scene's
const bool registered = registerProcessState("Focus", [] { gShown = false; });

constexpr int kFinger = Input::kFocusFinger;
constexpr int kBackFinger = Input::kFocusFinger + 1;
// Reference units: the brush cursor's speed, and its ring.
constexpr float kCursorSpeed = 700;
constexpr float kCursorRadius = 46;
constexpr float kRingGap = 12;
constexpr float kDefaultCorner = 20;
constexpr int kRetryFrames = 6;

SceneObject* buttonOf(SceneObject* o) {
  for (; o; o = o->parent())
    if (o->button) return o;
  return nullptr;
}

bool within(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Scene order, which is drawing order: a before b.
bool drawnBefore(const SceneObject* a, const SceneObject* b) {
  auto trail = [](const SceneObject* o) {
    std::vector<int> t;
    for (; o && o->parent(); o = o->parent()) t.push_back(o->siblingIndex());
    std::reverse(t.begin(), t.end());
    return t;
  };
  return trail(a) < trail(b);
}

bool pickable(const SceneObject& o) { return o.focus || (o.button && o.button->interactable); }

// A drop that is nothing else takes the focus only while a piece is carried.
bool dropOnly(const SceneObject& o) {
  return o.focus && o.focus->drop && o.focus->press != Focusable::Press::Drag && !o.button;
}

bool cursorOf(const SceneObject* o) { return o && o->focus && o->focus->press == Focusable::Press::Cursor; }

// What the ring goes round: where a touch would hit it (its collider), else
// its rectangle.
Bounds boxOf(const SceneObject& o) {
  if (o.collider && !o.button) return Physics::bounds(o);
  if (o.size().x > 0 && o.size().y > 0) return o.worldBounds();
  return Physics::bounds(o);
}

}  // namespace

void setCurrentFocus(Focus* f) { gFocus = f; }
ObjectRef focused() { return gFocus ? gFocus->current() : ObjectRef(); }
bool scanning() { return settings().getInt(kScanKey, 0) == 1; }
void setArrowsSteer(bool steer) {
  if (gFocus) gFocus->arrowsSteer = steer;
}
bool focusRingShown() { return gShown || scanning(); }

float scanStepSeconds() {
  return static_cast<float>(std::clamp(settings().getInt(kScanSpeedKey, kScanDefaultMs), kScanMinMs, kScanMaxMs)) /
         1000.f;
}

Focus::Focus() : speaker_(std::make_unique<AudioPlayer>()) {}
// A finger a press still holds is lifted with the scene, as a real one
// would be, or it would stay down in the next scene for ever.
Focus::~Focus() {
  if (holding_) inputDevice().pointerUp(kFinger, holdPoint_);
  if (dragSource_.id()) inputDevice().pointerUp(kFinger, dragPoint_);
  if (pendingUp_) inputDevice().pointerUp(kFinger, pendingUpAt_);
}

Vec2 Focus::pressPoint(const SceneObject& o) {
  if (o.collider) return Physics::bounds(o).center();
  if (o.size().x > 0 && o.size().y > 0) return o.worldCenter();
  return o.position().xy();
}

bool Focus::covered(Engine& e, const SceneObject& o) {
  SceneObject* hit = e.raycast(Focus::pressPoint(o));
  return hit && !within(hit, &o) && drawnBefore(&o, hit);
}

bool Focus::canTake(Engine& e, const SceneObject& o) const {
  if (o.destroyed() || !o.activeInHierarchy() || !pickable(o)) return false;
  if (o.collider && !o.collider->enabled) return false;
  if (o.image && o.image->color.a < 0.05f) return false;  // nothing to see: a piece already placed
  Vec2 p;
  return reach(e, o, p);
}

// Where a press reaches it, on screen: a button where a touch would meet
// it (its middle, or else another part that shows, as a backdrop's under a
// panel); anything else at its middle, where nothing drawn over it would
// take the touch.
bool Focus::reach(Engine& e, const SceneObject& o, Vec2& at) const {
  const Vec2 screen = e.screenSize();
  auto onScreen = [&](Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y; };
  at = pressPoint(o);
  if (!o.button) return onScreen(at) && !covered(e, o);
  if (onScreen(at) && buttonOf(e.raycast(at)) == &o) return true;
  const Bounds b = boxOf(o);
  for (float fy : {0.1f, 0.5f, 0.9f})
    for (float fx : {0.1f, 0.5f, 0.9f}) {
      Vec2 p{b.min.x + (b.max.x - b.min.x) * fx, b.min.y + (b.max.y - b.min.y) * fy};
      if (onScreen(p) && buttonOf(e.raycast(p)) == &o) {
        at = p;
        return true;
      }
    }
  return false;
}

bool Focus::fits(Engine& e, const SceneObject& o) const {
  if (dragSource_.id() ? &o != dragSource_.get() && !(o.focus && o.focus->drop) : dropOnly(o)) return false;
  return canTake(e, o);
}

std::vector<SceneObject*> Focus::candidates(Engine& e) const {
  std::vector<SceneObject*> out;
  forEachObject(e.root(), [&](SceneObject& o) {
    if (pickable(o) && fits(e, o)) out.push_back(&o);
  });
  std::stable_sort(out.begin(), out.end(), [](const SceneObject* a, const SceneObject* b) {
    return (a->focus ? a->focus->order : 0) < (b->focus ? b->focus->order : 0);
  });
  return out;
}

void Focus::take(SceneObject* o, bool speak) {
  current_ = o;
  if (!o) return;
  started_ = true;
  lastPoint_ = pressPoint(*o);
  if (!speak || !o->focus) return;
  AudioClip* word = o->focus->voice;
  if (!word && !o->focus->say.empty()) word = audio().load(o->focus->say);
  if (!word) return;
  // One word at a time: a child who runs through the cards hears the last.
  speaker_->stop();
  speaker_->playOneShot(word);
}

SceneObject* Focus::replacement(Engine& e) {
  std::vector<SceneObject*> all = candidates(e);
  SceneObject* cur = current_.get();
  // A layer drawn over the focus (a dialog, the result layer) starts at its
  // own first; the focus it covered comes back when the layer goes.
  if (cur && !cur->destroyed() && cur->activeInHierarchy() && covered(e, *cur)) {
    covered_ = cur;
    return all.empty() ? nullptr : all.front();
  }
  if (all.empty()) return nullptr;
  if (!started_) {
    for (SceneObject* o : all)
      if (o->focus && o->focus->first) return o;
    return all.front();
  }
  if (SceneObject* c = covered_.get()) {
    if (std::find(all.begin(), all.end(), c) != all.end()) {
      covered_.reset();
      return c;
    }
    return all.front();
  }
  // Gone (a balloon caught, a card turned over): the nearest keeps the child's place.
  SceneObject* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (SceneObject* o : all) {
    Vec2 d = pressPoint(*o) - lastPoint_;
    float dd = d.x * d.x + d.y * d.y;
    if (dd < bestD) {
      bestD = dd;
      best = o;
    }
  }
  return best;
}

void Focus::step(Engine& e, int by) {
  std::vector<SceneObject*> all = candidates(e);
  if (all.empty()) return;
  const int n = static_cast<int>(all.size());
  auto it = std::find(all.begin(), all.end(), current_.get());
  int i = it == all.end() ? (by > 0 ? 0 : n - 1) : ((static_cast<int>(it - all.begin()) + by) % n + n) % n;
  take(all[static_cast<size_t>(i)], true);
}

// A round of scanning goes through what could be pressed when it began, so
// things that keep appearing (balloons) never keep the way back out of reach.
void Focus::scanStep(Engine& e) {
  const std::vector<SceneObject*> all = candidates(e);
  if (all.empty()) return;
  SceneObject* cur = current_.get();
  auto at = std::find_if(round_.begin(), round_.end(), [cur](const ObjectRef& r) { return cur && r.get() == cur; });
  if (at == round_.end()) {
    round_.assign(all.begin(), all.end());
    step(e, 1);
    return;
  }
  for (auto it = std::next(at); it != round_.end(); ++it)
    if (SceneObject* o = it->get(); o && std::find(all.begin(), all.end(), o) != all.end()) {
      take(o, true);
      return;
    }
  round_.assign(all.begin(), all.end());
  take(all.front(), true);
}

// Towards what lies that way, the nearer the straighter; past the end of a
// row, on to the next thing of its group in order (fallback 1) or the one
// before (-1).
void Focus::move(Engine& e, Vec2 dir, int fallback) {
  SceneObject* cur = current_.get();
  if (!cur) {
    step(e, fallback >= 0 ? 1 : -1);
    return;
  }
  const Vec2 from = pressPoint(*cur);
  const std::vector<SceneObject*> all = candidates(e);
  SceneObject* best = nullptr;
  // Within 45 degrees of the way pressed first; failing that, a wider cone.
  for (float cone : {1.f, 2.f}) {
    float bestScore = std::numeric_limits<float>::max();
    for (SceneObject* o : all) {
      if (o == cur) continue;
      Vec2 d = pressPoint(*o) - from;
      float along = d.x * dir.x + d.y * dir.y;
      float across = std::fabs(d.x * dir.y - d.y * dir.x);
      if (along < 1 || across > cone * along) continue;
      float score = along + 4 * across;  // a row or column before a nearer thing off it
      if (score < bestScore) {
        bestScore = score;
        best = o;
      }
    }
    if (best) break;
  }
  if (best) {
    take(best, true);
    return;
  }
  // Past the end of a row: on along the order, among things of the same
  // group (parent) and order only and without wrapping, so the arrows never
  // fall onto the way back by themselves, nor from a header into a grid.
  if (!fallback) return;
  const int order = cur->focus ? cur->focus->order : 0;
  std::vector<SceneObject*> row;
  for (SceneObject* o : all)
    if (o->parent() == cur->parent() && (o->focus ? o->focus->order : 0) == order) row.push_back(o);
  auto it = std::find(row.begin(), row.end(), cur);
  if (it == row.end()) return;
  const long i = (it - row.begin()) + fallback;
  if (i >= 0 && i < static_cast<long>(row.size())) take(row[static_cast<size_t>(i)], true);
}

void Focus::press(Engine& e) {
  SceneObject* o = current_.get();
  if (holding_ || !o) return;
  Input& in = inputDevice();
  if (SceneObject* source = dragSource_.get()) {
    dragSource_.reset();
    if (o == source) {
      in.pointerUp(kFinger, dragPoint_);  // put back where it was picked up
      return;
    }
    // Taken there this frame, let go in the next, as a finger would.
    Vec2 p;
    reach(e, *o, p);
    in.pointerMove(kFinger, p);
    pendingUp_ = true;
    pendingUpAt_ = p;
    take(source, false);
    return;
  }
  Vec2 p = cursor_;
  if (!cursorOf(o)) reach(e, *o, p);
  in.pointerDown(kFinger, p);
  if (o->focus && o->focus->press == Focusable::Press::Drag) {
    dragSource_ = o;
    dragPoint_ = p;
    return;
  }
  holding_ = true;
  holdPoint_ = p;
}

void Focus::release() {
  if (!holding_) return;
  holding_ = false;
  inputDevice().pointerUp(kFinger, holdPoint_);
}

void Focus::cancelDrag() {
  SceneObject* source = dragSource_.get();
  if (!dragSource_.id()) return;
  dragSource_.reset();
  inputDevice().pointerUp(kFinger, dragPoint_);
  if (source) take(source, false);
}

void Focus::back(Engine& e) {
  if (dragSource_.id()) {
    cancelDrag();
    return;
  }
  for (SceneObject* o : candidates(e))
    if (o->focus && o->focus->back) {
      Vec2 p;
      reach(e, *o, p);
      inputDevice().pointerDown(kBackFinger, p);
      inputDevice().pointerUp(kBackFinger, p);
      return;
    }
}

void Focus::moveCursor(Engine& e, float dt) {
  SceneObject* o = current_.get();
  if (!cursorOf(o)) {
    cursorOn_.reset();
    return;
  }
  if (!(cursorOn_ == o)) {
    cursorOn_ = o;
    cursor_ = pressPoint(*o);
  }
  const Input& in = inputDevice();
  Vec2 v{in.stickX(), in.stickY()};
  if (in.navHeld(Nav::Left)) v.x -= 1;
  if (in.navHeld(Nav::Right)) v.x += 1;
  if (in.navHeld(Nav::Down)) v.y -= 1;
  if (in.navHeld(Nav::Up)) v.y += 1;
  v = {std::clamp(v.x, -1.f, 1.f), std::clamp(v.y, -1.f, 1.f)};
  if (v.x == 0 && v.y == 0 && scanning()) {
    // One switch and no arrows: the brush glides by itself, turning slowly,
    // and a held switch paints where it goes.
    cursorClock_ += dt;
    v = {std::cos(cursorClock_ * 0.9f), std::sin(cursorClock_ * 1.3f)};
    v = v * 0.45f;
  }
  if (v.x == 0 && v.y == 0) return;
  const float speed = kCursorSpeed * e.canvasScale();
  Bounds b = boxOf(*o);
  const float margin = kCursorRadius * e.canvasScale() * 0.5f;
  Vec2 next{std::clamp(cursor_.x + v.x * speed * dt, b.min.x + margin, b.max.x - margin),
            std::clamp(cursor_.y + v.y * speed * dt, b.min.y + margin, b.max.y - margin)};
  if (next == cursor_) return;
  cursor_ = next;
  lastPoint_ = next;
  if (holding_) {
    holdPoint_ = next;
    inputDevice().pointerMove(kFinger, next);
  }
}

void Focus::showKeysOnly(Engine& e, bool shown) {
  keysShown_ = shown;
  forEachObject(e.root(), [&](SceneObject& o) {
    if (o.focus && o.focus->keysOnly) o.setActive(shown);
  });
}

void Focus::update(Engine& e, float dt) {
  Input& in = inputDevice();
  const std::vector<NavEvent> events = in.takeNav();
  if (in.takeFingerDown()) gShown = false;
  if (!events.empty()) gShown = true;

  if (const bool shown = focusRingShown(); keysShown_ != static_cast<int>(shown)) showKeysOnly(e, shown);

  if (pendingUp_) {
    pendingUp_ = false;
    in.pointerUp(kFinger, pendingUpAt_);
  }

  // The focus must be on something a press can reach now.
  if (dragSource_.id() && !dragSource_) cancelDrag();  // the piece went away while carried
  SceneObject* cur = current_.get();
  if (holding_ && !cur) release();
  if (!holding_ && !(cur && fits(e, *cur))) {
    // Nothing to take it (the result layer before its buttons): look again
    // a few frames on, not in every one.
    if (retryIn_ > 0) {
      --retryIn_;
    } else {
      take(replacement(e), false);
      retryIn_ = current_ ? 0 : kRetryFrames;
    }
  }
  if (SceneObject* now = current_.get()) lastPoint_ = cursorOf(now) ? cursor_ : pressPoint(*now);

  for (const NavEvent& ev : events) {
    scanClock_ = 0;
    if (ev.nav == Nav::Press) {
      if (ev.down)
        press(e);
      else
        release();
      continue;
    }
    if (!ev.down || holding_) continue;
    switch (ev.nav) {
      case Nav::Back: back(e); break;
      case Nav::Next: step(e, 1); break;
      case Nav::Prev: step(e, -1); break;
      default:
        if (arrowsSteer || cursorOf(current_.get())) break;
        if (ev.nav == Nav::Left) move(e, {-1, 0}, -1);
        if (ev.nav == Nav::Right) move(e, {1, 0}, 1);
        if (ev.nav == Nav::Up) move(e, {0, 1}, 0);
        if (ev.nav == Nav::Down) move(e, {0, -1}, 0);
        break;
    }
  }

  moveCursor(e, dt);

  if (scanning() && !holding_) {
    scanClock_ += dt;
    if (scanClock_ >= scanStepSeconds() - 1e-4f) {
      scanClock_ = 0;
      scanStep(e);
    }
  }
}

double Focus::idleFor() const {
  if (!scanning() || holding_) return std::numeric_limits<double>::infinity();
  if (cursorOf(current_.get())) return 0;  // the brush glides
  return std::max(0.0, static_cast<double>(scanStepSeconds() - scanClock_));
}

void Focus::idle(double seconds) {
  if (scanning() && !holding_) scanClock_ += static_cast<float>(seconds);
}

Focus::Ring Focus::ring(Engine& e) const {
  Ring r;
  const SceneObject* o = current_.get();
  if (!focusRingShown() || !o) return r;
  const float s = e.canvasScale();
  r.shown = true;
  if (cursorOf(o)) {
    const float rad = kCursorRadius * s;
    r.min = cursor_ - Vec2{rad, rad};
    r.max = cursor_ + Vec2{rad, rad};
    r.round = true;
    return r;
  }
  Bounds b = boxOf(*o);
  const float gap = kRingGap * s;
  r.min = b.min - Vec2{gap, gap};
  r.max = b.max + Vec2{gap, gap};
  const bool roundCollider = o->collider && !o->button && o->collider->shape != ColliderShape::Box;
  r.round = (o->image && o->image->shape == Shape::Circle) || roundCollider;
  // Round corners follow the object's own, a gap further out.
  const Vec2 ls = o->lossyScale();
  const float own = o->image && o->image->shape == Shape::RoundRect
                        ? o->image->cornerRadius * std::min(std::fabs(ls.x), std::fabs(ls.y))
                        : kDefaultCorner * s;
  r.radius = own + gap;
  return r;
}

}  // namespace pw
