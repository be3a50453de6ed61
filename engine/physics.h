// 2D physics over Box2D: gravity, bodies with mass, box/circle/capsule
// colliders with world bounds and an enabled flag, trigger enter, touching
// tests and a fixed step. Units are screen pixels; Box2D sees metres.
#pragma once
#include <memory>
#include <vector>

#include "engine/math.h"

class b2World;
class b2Body;
class b2Fixture;

namespace pw {

class SceneObject;

enum class ColliderShape { Box, Circle, Capsule };

struct Bounds {
  Vec2 min, max;
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
};

struct Collider {
  ColliderShape shape = ColliderShape::Box;
  Vec2 size{100, 100};  // local units: box and capsule extent; circle uses radius
  float radius = 50;
  Vec2 offset;
  bool isTrigger = false;
  bool enabled = true;
  // Box2D side, owned by Physics.
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;
};

struct Rigidbody {
  float mass = 1;
  float gravityScale = 1;
  bool kinematic = false;
  bool freezeRotation = true;
  Vec2 velocity;  // pixels per second; read back after each step
  float angularVelocity = 0;
  bool velocityDirty = false;
  void setVelocity(Vec2 v) {
    velocity = v;
    velocityDirty = true;
  }
};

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

  // Exact overlap of two colliders' current shapes.
  static bool isTouching(const SceneObject& a, const SceneObject& b);
  // Axis-aligned world bounds of an object's collider.
  static Bounds bounds(const SceneObject& obj);
  // The UI hit test: point inside the enabled collider's world bounds.
  static bool hit(const SceneObject& obj, Vec2 point);

 private:
  void sync(SceneObject& root);
  struct Listener;
  struct BodyData;  // what the last step saw of each body
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::vector<SceneObject*> bodies_;
  std::vector<std::unique_ptr<BodyData>> data_;
};

Physics& physics();

}  // namespace pw
