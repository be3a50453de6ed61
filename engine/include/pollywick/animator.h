// Animators: named states kept as data (scene files), each a few keyframed
// tracks (scale, rotation, alpha, offset) and picture frames, played by name.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pollywick/math.h"

namespace pw {

class SceneObject;

struct AnimTrack {
  enum class Prop { ScaleX, ScaleY, Rotation, Alpha, OffsetX, OffsetY } prop;
  std::vector<std::pair<float, float>> keys;  // (time, value), sorted
  float sample(float t) const;
};

struct AnimState {
  std::string name;
  float duration = 0;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<std::pair<float, std::string>> pictures;  // (time, picture)
  std::string next;                                     // state entered when a non-looping state ends
};

class Animator {
 public:
  std::map<std::string, AnimState> states;
  std::string defaultState;
  bool enabled = true;

  // Unknown names are reported once and ignored.
  void play(const std::string& state);
  const std::string& current() const { return current_; }
  float stateTime() const { return time_; }
  bool finished() const;
  // Whether the next update may change what it drives: a state still playing
  // or about to hand over, or a loop whose tracks or pictures vary.
  bool moving() const;
  void update(SceneObject& obj, float dt);

 private:
  void apply(SceneObject& obj);
  std::string current_;
  float time_ = 0;
  bool fresh_ = false;
  Vec3 base_;
  Vec2 offset_;  // the offset last applied, taken off again when a state starts
};

}  // namespace pw
