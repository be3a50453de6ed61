// 2D physics over Box2D: gravity, bodies with mass, box/circle/capsule
// colliders with world bounds and an enabled flag, trigger enter, touching
// tests and a fixed step. Units are screen pixels; Box2D sees metres. Each
// scene has its own world, so gravity set by one never reaches the next.
#pragma once
#include <memory>
#include <vector>

#include "pollywick/body.h"
#include "pollywick/math.h"

class b2World;

namespace pw {

class SceneObject;

class Physics {
 public:
  static constexpr float kPixelsPerMetre = 100.f;
  Physics();
  ~Physics();

  void setGravity(Vec2 pixelsPerSecond2);
  Vec2 gravity() const;

  // Creates, updates and drops Box2D bodies to match the tree; then steps
  // once and delivers the trigger contacts that began in that step.
  void step(SceneObject& root, float dt);
  void forget(SceneObject& obj);  // before an object is destroyed
  void clear();
  size_t bodyCount() const { return bodies_.size(); }
  // A body that can still move: the next step may change the scene.
  bool anyAwake() const;

  // Exact overlap of two colliders' current shapes.
  static bool isTouching(const SceneObject& a, const SceneObject& b);
  // Axis-aligned world bounds of an object's collider.
  static Bounds bounds(const SceneObject& obj);
  // The UI hit test: point inside the enabled collider's world bounds.
  static bool hit(const SceneObject& obj, Vec2 point);

 private:
  void sync(SceneObject& root);
  struct Listener;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::vector<SceneObject*> bodies_;
  std::vector<std::unique_ptr<ColliderBody>> data_;  // what the last step saw of each body
};

// The current scene's physics world; without a scene, a stand-alone one.
Physics& physics();
void setCurrentPhysics(Physics* p);

}  // namespace pw
