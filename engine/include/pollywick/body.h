// The physics components of an object: its collider (box, circle or capsule,
// trigger or solid, enabled or not) and its rigid body, and world bounds.
#pragma once
#include "pollywick/math.h"

namespace pw {

struct ColliderBody;  // the physics world's side of a collider, engine/physics/physics.cpp

enum class ColliderShape { Box, Circle, Capsule };

struct Collider {
  ColliderShape shape = ColliderShape::Box;
  Vec2 size{100, 100};  // local units: box and capsule extent; circle uses radius
  float radius = 50;
  Vec2 offset;
  bool isTrigger = false;
  bool enabled = true;

 private:
  friend class Physics;
  ColliderBody* link_ = nullptr;  // owned by the scene's physics world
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

}  // namespace pw
