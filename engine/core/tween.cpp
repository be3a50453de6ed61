/*
 * Steps keyed tweens and hands their values to callbacks. value, vector and color pack both ends
 * into a Color and pass through add; update then advances each tween, and apply calls the callback
 * that fits its kind. Stopping only sets dead, and update erases dead entries once its loop is
 * over, so callbacks may start and stop tweens freely. Objects and owners are held by id and
 * resolved again on each update, never kept as pointers.
 */
#include "engine/core/tween.h"

#include <algorithm>

#include "pollywick/handle.h"
#include "pollywick/object.h"

namespace pw {

float ease(Ease e, float t) {
  // Clamping keeps the curves within 0 to 1. At t = 0.5 OutQuad gives 0.75, InCubic 0.125 and
  // Linear 0.5.
  t = clamp01(t);
  switch (e) {
    case Ease::OutQuad: return -t * (t - 2.f);
    case Ease::InCubic: return t * t * t;
    case Ease::Linear: break;
  }
  return t;
}

// A tween whose object or owner has gone must not call back into them.
bool Tweens::alive(const Tween& t) {
  // An id of 0 means no object, or no owner below, and such a tween is not ended on that account.
  if (t.objectId && !resolveObject(t.objectId)) return false;
  return !t.owner || resolveObject(t.owner);
}

uint64_t Tweens::add(Tween t) {
  // Starting under a key in use stops the running tween where it is.
  auto kill = [&](Tween& o) {
    if (o.objectId == t.objectId && o.key == t.key) o.dead = true;
  };
  // Runs before the new tween is stored, or it would mark itself dead. The replaced tween's
  // onComplete does not run.
  for (auto& o : tweens_) kill(o);
  for (auto& o : pending_) kill(o);
  t.handle = next_++;
  uint64_t h = t.handle;
  // Growing tweens_ during update could move the tween whose callback is running, so new ones wait
  // in pending_.
  if (updating_)
    pending_.push_back(std::move(t));
  else
    tweens_.push_back(std::move(t));
  return h;
}

// A null obj is stored as id 0, so all tweens without an object share one set of keys.
uint64_t Tweens::value(SceneObject* obj, const std::string& key, float from, float to, float duration, Ease e,
                       FloatFn onUpdate, DoneFn onComplete, uint64_t owner) {
  Tween t{0, obj ? obj->id() : 0, owner, key, {from, 0, 0, 0},      {to, 0, 0, 0}, 0, duration, 0,
          e, std::move(onUpdate), {},    {},  std::move(onComplete)};
  return add(std::move(t));
}

uint64_t Tweens::vector(SceneObject* obj, const std::string& key, Vec3 from, Vec3 to, float duration, Ease e,
                        Vec3Fn onUpdate, DoneFn onComplete, uint64_t owner) {
  Tween t{0,
          obj ? obj->id() : 0,
          owner,
          key,
          {from.x, from.y, from.z, 0},
          {to.x, to.y, to.z, 0},
          1,
          duration,
          0,
          e,
          {},
          std::move(onUpdate),
          {},
          std::move(onComplete)};
  return add(std::move(t));
}

uint64_t Tweens::color(SceneObject* obj, const std::string& key, Color from, Color to, float duration, Ease e,
                       ColorFn onUpdate, DoneFn onComplete, uint64_t owner) {
  Tween t{0,
          obj ? obj->id() : 0,
          owner,
          key,
          from,
          to,
          2,
          duration,
          0,
          e,
          {},
          {},
          std::move(onUpdate),
          std::move(onComplete)};
  return add(std::move(t));
}

// The value stays where it is and onComplete does not run. A null obj reaches the tweens started
// without an object.
void Tweens::stop(SceneObject* obj, const std::string& key) {
  uint64_t id = obj ? obj->id() : 0;
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t.objectId == id && t.key == key) t.dead = true;
}

void Tweens::stopKey(const std::string& key) {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t.key == key) t.dead = true;
}

void Tweens::stopAll(SceneObject* obj) {
  uint64_t id = obj ? obj->id() : 0;
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t.objectId == id) t.dead = true;
}

void Tweens::stopOwnedBy(uint64_t ownerId) {
  // Without this, an id of 0 would stop every tween that has no owner.
  if (!ownerId) return;
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (t.owner == ownerId) t.dead = true;
}

bool Tweens::running(SceneObject* obj, const std::string& key) const {
  uint64_t id = obj ? obj->id() : 0;
  // Dead entries stay in the lists until an update ends, so they must be skipped here and in
  // count.
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (!t.dead && t.objectId == id && t.key == key) return true;
  return false;
}

bool Tweens::running(uint64_t handle) const {
  for (auto* list : {&tweens_, &pending_})
    for (auto& t : *list)
      if (!t.dead && t.handle == handle) return true;
  return false;
}

size_t Tweens::count() const {
  size_t n = 0;
  for (auto* list : {&tweens_, &pending_})
    n += static_cast<size_t>(std::count_if(list->begin(), list->end(), [](const Tween& t) { return !t.dead; }));
  return n;
}

void Tweens::apply(Tween& t, float k) {
  // From 10 to 20 with k = 0.25 gives 12.5. The fourth channel is 0 at both ends for floats and
  // vectors.
  Color v = t.from + (t.to - t.from) * k;
  if (t.kind == 0 && t.onFloat) t.onFloat(v.r);
  if (t.kind == 1 && t.onVec) t.onVec({v.r, v.g, v.b});
  if (t.kind == 2 && t.onColor) t.onColor(v);
}

void Tweens::update(float dt) {
  updating_ = true;
  // Callbacks may start or stop tweens: new ones wait in pending_, and
  // entries are addressed by index since nothing is erased mid-loop.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].dead) continue;
    if (!alive(tweens_[i])) {
      tweens_[i].dead = true;
      continue;
    }
    tweens_[i].elapsed += dt;
    // A duration of 0 or less jumps to the end on the first update and avoids dividing by it. With
    // a duration of 0.5 and 0.25 elapsed, t is 0.5, which OutQuad eases to 0.75.
    float t = tweens_[i].duration <= 0 ? 1.f : clamp01(tweens_[i].elapsed / tweens_[i].duration);
    apply(tweens_[i], ease(tweens_[i].ease, t));
    if (tweens_[i].dead) continue;  // stopped by its own callback
    if (!alive(tweens_[i])) {       // or its object went in it
      tweens_[i].dead = true;
      continue;
    }
    if (t >= 1.f) {
      // Marked dead before onComplete, so running already answers false inside it and it can start
      // the same key afresh.
      tweens_[i].dead = true;
      if (tweens_[i].onComplete) {
        DoneFn done = std::move(tweens_[i].onComplete);
        done();
      }
    }
  }
  updating_ = false;
  std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
  // Tweens started during the loop join only now and first advance on the next update. Those
  // stopped while still waiting are left out.
  for (auto& p : pending_)
    if (!p.dead) tweens_.push_back(std::move(p));
  pending_.clear();
}

// Runs no callbacks. next_ carries on, so an old handle cannot match a later tween.
void Tweens::clear() {
  tweens_.clear();
  pending_.clear();
}

namespace {
Tweens* gCurrentTweens = nullptr;
}

Tweens& tweens() {
  if (gCurrentTweens) return *gCurrentTweens;
  static Tweens standalone;
  return standalone;
}

// The pointer is borrowed: pass null before the set is destroyed, and tweens() falls back to the
// stand-alone one.
void setCurrentTweens(Tweens* t) { gCurrentTweens = t; }

}  // namespace pw
