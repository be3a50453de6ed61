/*
 * Keeps a Box2D world in step with the scene tree and answers overlap and bounds questions about
 * colliders. Each step first runs sync, which makes or updates a body for every live collider,
 * then advances the world, copies the results back to the objects and last calls the trigger
 * handlers of their scripts. A ColliderBody ties a collider to its body and remembers the pose and
 * outline last seen, so sync can tell what has changed. Bodies hold raw pointers to their objects,
 * so forget must run before an object goes. The static queries work from the object alone and need
 * no body.
 */
#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "pollywick/object.h"
#include "pollywick/script.h"

namespace pw {

namespace {

constexpr float kPpm = Physics::kPixelsPerMetre;

// Pixels to metres: 250 pixels become 2.5.
b2Vec2 toB2(Vec2 p) { return {p.x / kPpm, p.y / kPpm}; }

// The collider's outline in the body's frame, in metres: the object's world
// scale applied, its rotation left to the body.
struct Outline {
  bool circle = false;
  b2Vec2 center{0, 0};
  float radius = 0;
  // Empty for a circle, which uses center and radius instead.
  std::vector<b2Vec2> points;
  // Exact float comparison is enough: an object whose size, offset and scale have not changed
  // yields the same numbers again, and any real change must rebuild the fixture.
  bool operator==(const Outline& o) const {
    if (circle != o.circle || points.size() != o.points.size()) return false;
    if (circle) return center == o.center && radius == o.radius;
    for (size_t i = 0; i < points.size(); ++i)
      if (!(points[i] == o.points[i])) return false;
    return true;
  }
};

Outline outlineOf(const SceneObject& obj) {
  const Collider& c = *obj.collider;
  Vec2 s = obj.lossyScale();
  Outline o;
  Vec2 off = c.offset * s;
  if (c.shape == ColliderShape::Circle) {
    o.circle = true;
    o.center = toB2(off);
    // A circle stays round under uneven scale by taking the larger factor: radius 50 at scale (1,
    // 2) gives 100 pixels, so 1 metre. The floor keeps the radius above zero.
    o.radius = std::max(0.001f, c.radius * std::max(s.x, s.y) / kPpm);
    return o;
  }
  // Half extents in pixels. The absolute value lets a mirrored object keep a positive size, and
  // the floor of half a pixel keeps a zero size or scale from giving Box2D a polygon without area.
  float hw = std::max(0.5f, std::fabs(c.size.x * s.x) / 2), hh = std::max(0.5f, std::fabs(c.size.y * s.y) / 2);
  if (c.shape == ColliderShape::Box) {
    for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) o.points.push_back(toB2(p + off));
    return o;
  }
  // Capsule along its longer side, as an octagon: two half circles of four points.
  bool vertical = hh >= hw;
  // Size 40x100 at scale 1 gives hw 20 and hh 50, so r is 20 and half is 30: the round ends are
  // centred 30 pixels either side of the middle.
  float r = vertical ? hw : hh;
  float half = (vertical ? hh : hw) - r;
  for (int i = 0; i < 8; ++i) {
    // Each end takes four points 60 degrees apart: 0 to 180 for the first, 180 to 360 for the
    // second. In the 40x100 example they run from (20, 30) over the top to (-20, 30), then from
    // (-20, -30) under the bottom to (20, -30). Eight is also the most vertices a Box2D polygon
    // takes by default.
    float ang = (i < 4 ? 0.f : 180.f) + 60.f * (i % 4);
    Vec2 dir{std::cos(ang * kDegToRad), std::sin(ang * kDegToRad)};
    Vec2 p = dir * r;
    if (vertical) {
      p.y += (i < 4 ? half : -half);
    } else {
      // A quarter turn clockwise points the first arc along +x instead of +y.
      p = {p.y, -p.x};
      p.x += (i < 4 ? half : -half);
    }
    o.points.push_back(toB2(p + off));
  }
  return o;
}

// Fills whichever of the caller's two shapes fits and returns a pointer to it, so both must
// outlive the use of the result. CreateFixture clones the shape, which is why sync can pass
// locals.
b2Shape* makeShape(const Outline& o, b2CircleShape& circle, b2PolygonShape& poly) {
  if (o.circle) {
    circle.m_p = o.center;
    circle.m_radius = o.radius;
    return &circle;
  }
  poly.Set(o.points.data(), static_cast<int32>(o.points.size()));
  return &poly;
}

// Scale is left out because a b2Transform cannot carry it; outlineOf has already applied it to the
// points.
b2Transform transformOf(const SceneObject& obj) {
  Vec3 p = obj.position();
  b2Transform xf;
  xf.Set(toB2(p.xy()), obj.rotation() * kDegToRad);
  return xf;
}

}  // namespace

// The Box2D side of one collider. Physics owns it through data_, while the collider's link_ only
// points at it; lastPos and lastRot are the object's pose when the body and object last agreed.
struct ColliderBody {
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;
  Outline outline;
  Vec2 lastPos;
  float lastRot = 0;
};

// Collects new contacts that involve at least one sensor. BeginContact runs inside the world's
// Step, when bodies may not be created or destroyed, so it only notes ids and step calls the
// scripts later.
struct Physics::Listener : b2ContactListener {
  std::vector<std::pair<uint64_t, uint64_t>> began;
  void BeginContact(b2Contact* c) override {
    b2Fixture* a = c->GetFixtureA();
    b2Fixture* b = c->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) return;
    auto* oa = reinterpret_cast<SceneObject*>(a->GetBody()->GetUserData().pointer);
    auto* ob = reinterpret_cast<SceneObject*>(b->GetBody()->GetUserData().pointer);
    if (oa && ob) began.emplace_back(oa->id(), ob->id());
  }
};

// Starting gravity is in metres, so gravity() reports it as about -981 pixels per second squared.
// The world keeps only a raw pointer to the listener, which therefore has to live as long as
// bodies do.
Physics::Physics() : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), listener_(std::make_unique<Listener>()) {
  world_->SetContactListener(listener_.get());
}

// Clearing here destroys the bodies while the listener still exists, since ending a contact calls
// it, and leaves no collider with a dangling link_.
Physics::~Physics() { clear(); }

void Physics::setGravity(Vec2 g) { world_->SetGravity(toB2(g)); }
Vec2 Physics::gravity() const {
  b2Vec2 g = world_->GetGravity();
  return {g.x * kPpm, g.y * kPpm};
}

// Does nothing for an object without a body, so it can be called twice. The link is cut before the
// data it points to is freed.
void Physics::forget(SceneObject& obj) {
  if (!obj.collider || !obj.collider->link_) return;
  ColliderBody* data = obj.collider->link_;
  world_->DestroyBody(data->body);
  obj.collider->link_ = nullptr;
  std::erase_if(data_, [&](auto& p) { return p.get() == data; });
  std::erase(bodies_, &obj);
}

// Disabled and static bodies do not count; a kinematic one does until Box2D puts it to sleep.
bool Physics::anyAwake() const {
  return std::any_of(bodies_.begin(), bodies_.end(), [](const SceneObject* o) {
    const b2Body* b = o->collider->link_ ? o->collider->link_->body : nullptr;
    return b && b->IsEnabled() && b->GetType() != b2_staticBody && b->IsAwake();
  });
}

void Physics::clear() {
  // Walks a copy because forget erases from bodies_.
  for (SceneObject* o : std::vector<SceneObject*>(bodies_)) forget(*o);
  bodies_.clear();
  listener_->began.clear();
}

void Physics::sync(SceneObject& root) {
  forEachObject(root, [&](SceneObject& o) {
    if (!o.collider || o.destroyed()) return;
    Collider& c = *o.collider;
    bool live = c.enabled && o.activeInHierarchy();
    if (!c.link_) {
      if (!live) return;
      b2BodyDef def;
      // A collider without a Rigidbody becomes kinematic: it is placed by its object and not
      // pushed by others. Box2D makes contacts only where at least one body is dynamic, so two
      // such colliders never trigger each other.
      def.type = o.body ? (o.body->kinematic ? b2_kinematicBody : b2_dynamicBody) : b2_kinematicBody;
      b2Transform xf = transformOf(o);
      def.position = xf.p;
      def.angle = xf.q.GetAngle();
      def.fixedRotation = o.body ? o.body->freezeRotation : true;
      def.gravityScale = o.body ? o.body->gravityScale : 0;
      def.userData.pointer = reinterpret_cast<uintptr_t>(&o);
      if (o.body) def.linearVelocity = toB2(o.body->velocity);
      auto data = std::make_unique<ColliderBody>();
      data->body = world_->CreateBody(&def);
      bodies_.push_back(&o);
      data->lastPos = o.position().xy();
      data->lastRot = o.rotation();
      b2FixtureDef fd;
      b2CircleShape cs;
      b2PolygonShape ps;
      data->outline = outlineOf(o);
      fd.shape = makeShape(data->outline, cs, ps);
      fd.isSensor = c.isTrigger;
      fd.density = 1;
      data->fixture = data->body->CreateFixture(&fd);
      if (o.body && def.type == b2_dynamicBody) {
        b2MassData md;
        data->body->GetMassData(&md);
        // Only the mass is replaced; the centre and inertia stay as the fixture's density gave
        // them. The floor matters because Box2D turns a mass of zero or less into 1.
        md.mass = std::max(0.001f, o.body->mass);
        data->body->SetMassData(&md);
      }
      // Take the raw pointer before the move empties data.
      c.link_ = data.get();
      data_.push_back(std::move(data));
      return;
    }
    ColliderBody* data = c.link_;
    b2Body* body = data->body;
    // Disabling drops the body's contacts, so a trigger switched off and on again inside another
    // collider begins a new contact.
    body->SetEnabled(live);
    if (!live) return;
    Outline now = outlineOf(o);
    // Fixtures cannot be resized in place, so a new outline means a new fixture; an unchanged one
    // keeps its fixture and its running contacts.
    if (!(now == data->outline)) {
      b2FixtureDef fd;
      b2CircleShape cs;
      b2PolygonShape ps;
      fd.shape = makeShape(now, cs, ps);
      fd.isSensor = c.isTrigger;
      fd.density = 1;
      body->DestroyFixture(data->fixture);
      data->fixture = body->CreateFixture(&fd);
      data->outline = now;
    }
    data->fixture->SetSensor(c.isTrigger);
    Vec2 pos = o.position().xy();
    float rot = o.rotation();
    bool dynamic = body->GetType() == b2_dynamicBody;
    // Scripts and tweens move objects directly; the body follows them. A
    // body moved that way has no velocity, so Box2D would let it fall asleep
    // and miss what it runs into: moving it wakes it.
    const bool moved = pos != data->lastPos || rot != data->lastRot;
    if (!dynamic || moved) body->SetTransform(toB2(pos), rot * kDegToRad);
    if (moved) body->SetAwake(true);
    if (o.body) {
      body->SetGravityScale(o.body->gravityScale);
      // The velocity is pushed only after setVelocity marked it, otherwise the value read back
      // from the last step would be written over the body's own.
      if (o.body->velocityDirty) {
        body->SetLinearVelocity(toB2(o.body->velocity));
        o.body->velocityDirty = false;
      }
    }
  });
}

void Physics::step(SceneObject& root, float dt) {
  sync(root);
  listener_->began.clear();
  world_->Step(dt, 8, 3);
  for (SceneObject* o : bodies_) {
    ColliderBody* data = o->collider->link_;
    b2Body* b = data->body;
    // Only dynamic bodies move their objects. For the others the object decides, and the next sync
    // puts the body back on it. The z coordinate is kept, as Box2D knows none.
    if (b->GetType() == b2_dynamicBody && b->IsEnabled()) {
      b2Vec2 p = b->GetPosition();
      Vec3 cur = o->position();
      o->setPosition({p.x * kPpm, p.y * kPpm, cur.z});
      if (o->body && !o->body->freezeRotation) o->setRotation(b->GetAngle() / kDegToRad);
    }
    if (o->body) {
      b2Vec2 v = b->GetLinearVelocity();
      o->body->velocity = {v.x * kPpm, v.y * kPpm};
    }
    // Read from the object after the write-back, so rounding in the conversion does not look like
    // a move by a script in the next sync.
    data->lastPos = o->position().xy();
    data->lastRot = o->rotation();
  }
  // Deliver after the step, by id: a callback may destroy either object.
  auto began = std::move(listener_->began);
  // A moved-from vector has no promised content, so empty it explicitly.
  listener_->began.clear();
  // Null when an earlier callback had the object forgotten.
  auto findById = [&](uint64_t id) -> SceneObject* {
    for (SceneObject* o : bodies_)
      if (o->id() == id) return o;
    return nullptr;
  };
  for (auto [ia, ib] : began) {
    SceneObject* a = findById(ia);
    SceneObject* b = findById(ib);
    if (!a || !b || a->destroyed() || b->destroyed()) continue;
    for (auto& s : a->scripts())
      if (a->activeInHierarchy()) s->onTriggerEnter2D(*b);
    // The handlers of a have just run and may have destroyed a or deactivated b, so both are asked
    // again for each script.
    for (auto& s : b->scripts())
      if (b->activeInHierarchy() && !a->destroyed()) s->onTriggerEnter2D(*a);
  }
}

// Builds both shapes afresh from the objects, so a move made since the last step already counts.
bool Physics::isTouching(const SceneObject& a, const SceneObject& b) {
  if (!a.collider || !b.collider || !a.collider->enabled || !b.collider->enabled) return false;
  if (!a.activeInHierarchy() || !b.activeInHierarchy()) return false;
  Outline oa = outlineOf(a), ob = outlineOf(b);
  b2CircleShape ca, cb;
  b2PolygonShape pa, pb;
  return b2TestOverlap(makeShape(oa, ca, pa), 0, makeShape(ob, cb, pb), 0, transformOf(a), transformOf(b));
}

// Ignores the enabled flag. Without a collider the result is an empty box at the object's
// position.
Bounds Physics::bounds(const SceneObject& obj) {
  Bounds out{obj.position().xy(), obj.position().xy()};
  if (!obj.collider) return out;
  const Collider& c = *obj.collider;
  Affine m = obj.worldMatrix();
  if (c.shape == ColliderShape::Circle) {
    Vec2 s = m.scale();
    float r = c.radius * std::max(s.x, s.y);
    Vec2 ctr = m.apply(c.offset);
    return {{ctr.x - r, ctr.y - r}, {ctr.x + r, ctr.y + r}};
  }
  if (c.shape == ColliderShape::Capsule) {
    // A straight middle and two round ends: a turned capsule's box is the
    // middle segment's box grown by the radius, not its rectangle's box.
    Vec2 s = m.scale();
    float hw = std::fabs(c.size.x * s.x) / 2, hh = std::fabs(c.size.y * s.y) / 2;
    bool vertical = hh >= hw;
    float r = vertical ? hw : hh;
    float half = (vertical ? hh : hw) - r;
    // Only the direction of the long side is needed, as half and r are already scaled. For 40x100
    // turned by 45 degrees each half extent is 0.707 * 30 + 20, about 41 pixels, where the turned
    // rectangle would give about 49.
    Vec2 axis = m.applyVector(vertical ? Vec2{0, 1} : Vec2{1, 0});
    float len = axis.length();
    axis = len > 0 ? axis * (1.f / len) : Vec2{0, 1};
    Vec2 ctr = m.apply(c.offset);
    Vec2 e{std::fabs(axis.x) * half + r, std::fabs(axis.y) * half + r};
    return {ctr - e, ctr + e};
  }
  Vec2 h = c.size * 0.5f;
  Vec2 pts[4] = {c.offset + Vec2{-h.x, -h.y}, c.offset + Vec2{h.x, -h.y}, c.offset + h, c.offset + Vec2{-h.x, h.y}};
  // Start from a real corner, so the box does not stretch to the origin. A 100x100 box turned by
  // 45 degrees comes out about 141 wide.
  out.min = out.max = m.apply(pts[0]);
  for (Vec2 p : pts) {
    Vec2 w = m.apply(p);
    out.min = {std::min(out.min.x, w.x), std::min(out.min.y, w.y)};
    out.max = {std::max(out.max.x, w.x), std::max(out.max.y, w.y)};
  }
  return out;
}

// Tests the upright bounds, so a turned box also takes hits in the corners around it.
bool Physics::hit(const SceneObject& obj, Vec2 point) {
  if (!obj.collider || !obj.collider->enabled || !obj.activeInHierarchy()) return false;
  return bounds(obj).contains(point);
}

namespace {
// Not owned: whoever sets it must replace or null it before that world goes.
Physics* gCurrentPhysics = nullptr;
}

Physics& physics() {
  if (gCurrentPhysics) return *gCurrentPhysics;
  static Physics standalone;
  return standalone;
}

void setCurrentPhysics(Physics* p) { gCurrentPhysics = p; }

}  // namespace pw
