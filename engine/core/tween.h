// Keyed tweens of a float, a vector or a colour on an object: linear,
// quadratic ease-out or cubic ease-in, with progress and completion
// callbacks. A new tween under a key in use stops the old one where it is.
// A tween dies with its object and with the object of the script that started
// it (its owner), so no callback ever runs against something destroyed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pollywick/ease.h"
#include "pollywick/math.h"

namespace pw {

class SceneObject;

class Tweens {
 public:
  using FloatFn = std::function<void(float)>;
  using Vec3Fn = std::function<void(Vec3)>;
  using ColorFn = std::function<void(Color)>;
  using DoneFn = std::function<void()>;

  // Each returns a handle; 0 means nothing was started.
  uint64_t value(SceneObject* obj, const std::string& key, float from, float to, float duration, Ease e,
                 FloatFn onUpdate, DoneFn onComplete = {}, uint64_t owner = 0);
  uint64_t vector(SceneObject* obj, const std::string& key, Vec3 from, Vec3 to, float duration, Ease e, Vec3Fn onUpdate,
                  DoneFn onComplete = {}, uint64_t owner = 0);
  uint64_t color(SceneObject* obj, const std::string& key, Color from, Color to, float duration, Ease e,
                 ColorFn onUpdate, DoneFn onComplete = {}, uint64_t owner = 0);

  void stop(SceneObject* obj, const std::string& key);  // values stay where they are
  void stopKey(const std::string& key);                 // every object's tween under the key
  void stopAll(SceneObject* obj);
  void stopOwnedBy(uint64_t ownerId);  // everything a script's object started
  bool running(SceneObject* obj, const std::string& key) const;
  bool running(uint64_t handle) const;
  size_t count() const;

  void update(float dt);
  void clear();

 private:
  struct Tween {
    uint64_t handle;
    uint64_t objectId;
    uint64_t owner;
    std::string key;
    Color from, to;  // floats in r, vectors in r, g, b
    int kind;        // 0 float, 1 vector, 2 colour
    float duration, elapsed = 0;
    Ease ease;
    FloatFn onFloat;
    Vec3Fn onVec;
    ColorFn onColor;
    DoneFn onComplete;
    bool dead = false;
  };
  uint64_t add(Tween t);
  static bool alive(const Tween& t);
  void apply(Tween& t, float k);
  std::vector<Tween> tweens_;
  uint64_t next_ = 1;
  bool updating_ = false;
  std::vector<Tween> pending_;
};

// The current scene's tweens; without a scene (unit tests of one service),
// a stand-alone set.
Tweens& tweens();
void setCurrentTweens(Tweens* t);

}  // namespace pw
