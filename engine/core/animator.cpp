/*
 * Plays named states on a scene object: each update advances the current state's clock, samples
 * its keyed tracks and writes scale, rotation, alpha, position offset and picture onto the object.
 * play() only picks a state and marks it fresh; the next update() takes the object's rest position
 * and shows time 0. Offsets are added to that rest position, so the last offset is remembered and
 * taken off again when a state starts.
 */
#include "pollywick/animator.h"

#include <algorithm>

#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

namespace pw {

// Holds the end values outside the keys and blends between them: keys (0, 1) and (1, 3) give 2 at
// 0.5. Keys must be in time order, since the first one at or after t ends the search.
float AnimTrack::sample(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].first) {
      auto [t0, v0] = keys[i - 1];
      auto [t1, v1] = keys[i];
      float k = t1 > t0 ? (t - t0) / (t1 - t0) : 1.f;
      return lerp(v0, v1, k);
    }
  }
  return keys.back().second;
}

void Animator::play(const std::string& state) {
  if (!states.count(state)) {
    log().warnOnce("anim:" + state, "animator has no state \"" + state + "\"");
    return;
  }
  current_ = state;
  time_ = 0;
  fresh_ = true;
}

bool Animator::finished() const {
  auto it = states.find(current_);
  return it == states.end() || (!it->second.loop && time_ >= it->second.duration);
}

bool Animator::moving() const {
  if (!enabled) return false;
  if (current_.empty()) return states.count(defaultState) > 0;
  auto it = states.find(current_);
  if (it == states.end()) return false;
  const AnimState& s = it->second;
  // A state just played has not written its first pose yet, so it counts as moving even when
  // nothing in it changes.
  if (fresh_) return true;
  if (!s.loop || s.duration <= 0) return time_ < s.duration || (!s.next.empty() && states.count(s.next));
  if (s.pictures.size() > 1) return true;
  return std::any_of(s.tracks.begin(), s.tracks.end(), [](const AnimTrack& t) {
    return std::any_of(t.keys.begin(), t.keys.end(), [&](const auto& k) { return k.second != t.keys[0].second; });
  });
}

void Animator::update(SceneObject& obj, float dt) {
  if (!enabled) return;
  if (current_.empty() && !defaultState.empty()) play(defaultState);
  auto it = states.find(current_);
  if (it == states.end()) return;
  if (fresh_) {
    // Restarted mid-way, the object still carries the old offset.
    base_ = obj.localPosition() - Vec3{offset_.x, offset_.y, 0};
    fresh_ = false;
  } else {
    time_ += dt;
  }
  const AnimState& s = it->second;
  if (s.loop && s.duration > 0) {
    while (time_ > s.duration) time_ -= s.duration;
  } else if (time_ >= s.duration && !s.next.empty() && states.count(s.next)) {
    // The end pose is written before the switch. The next state starts from 0 at the next update,
    // and time past the end is dropped.
    apply(obj);
    play(s.next);
    return;
  }
  apply(obj);
}

void Animator::apply(SceneObject& obj) {
  const AnimState& s = states.at(current_);
  float t = s.loop ? time_ : std::min(time_, s.duration);
  Vec3 scale = obj.localScale();
  Vec3 pos = obj.localPosition();
  for (auto& tr : s.tracks) {
    float v = tr.sample(t);
    switch (tr.prop) {
      case AnimTrack::Prop::ScaleX: scale.x = v; break;
      case AnimTrack::Prop::ScaleY: scale.y = v; break;
      case AnimTrack::Prop::Rotation: obj.setLocalRotation(v); break;
      case AnimTrack::Prop::Alpha:
        if (obj.image) obj.image->color.a = v;
        break;
      case AnimTrack::Prop::OffsetX:
        pos.x = base_.x + v;
        offset_.x = v;
        break;
      case AnimTrack::Prop::OffsetY:
        pos.y = base_.y + v;
        offset_.y = v;
        break;
    }
  }
  obj.setLocalScale(scale);
  obj.setLocalPosition(pos);
  if (obj.image && !s.pictures.empty()) {
    // The last picture whose time has come wins, so they must be in time order; the first shows
    // even before its own time.
    const std::string* pic = &s.pictures.front().second;
    for (auto& [pt, name] : s.pictures)
      if (t >= pt) pic = &name;
    obj.image->picture = *pic;
  }
}

}  // namespace pw
