/*
 * Free functions that hand game code's calls to the current Engine, the physics and the audio.
 * Those that use engine() ask hasEngine() first, because engine() dereferences a pointer that is
 * null outside an Engine's lifetime; without one they do nothing or return a neutral value.
 * ObjectRef arguments become plain pointers through get() on each call.
 */
#include "pollywick/api.h"

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/runner/engine.h"
#include "engine/scene/scene.h"
#include "pollywick/object.h"

namespace pw {

ObjectRef find(const std::string& path) { return hasEngine() ? ObjectRef(engine().find(path)) : ObjectRef(); }

ObjectRef instantiate(const Template* tpl, ObjectRef parent) {
  if (!hasEngine()) return {};
  return ObjectRef(engine().instantiate(tpl, parent.get()));
}

// The position is set last, after layout and the new scripts' awake and onEnable, so those hooks
// do not see it yet.
ObjectRef instantiate(const Template* tpl, ObjectRef parent, Vec3 worldPosition) {
  if (!hasEngine()) return {};
  return ObjectRef(engine().instantiate(tpl, parent.get(), worldPosition));
}

int templateChildCount(const Template* tpl) {
  if (!hasEngine() || !tpl) return 0;
  return static_cast<int>(SceneLoader::childCount(*tpl, engine().sceneData()));
}

// The object is only marked here and removed at the end of the frame; a repeated call does
// nothing.
void destroy(ObjectRef obj) {
  if (hasEngine()) engine().destroy(obj.get());
}

void requestScene(const std::string& name) {
  if (hasEngine()) engine().requestScene(name);
}

const std::string& currentScene() {
  // Static because a reference is returned: a local string would be gone before the caller read
  // it.
  static const std::string none;
  return hasEngine() ? engine().sceneName() : none;
}

Vec2 screenSize() { return hasEngine() ? engine().screenSize() : Vec2{}; }
float canvasScale() { return hasEngine() ? engine().canvasScale() : 1.f; }

bool isTouching(ObjectRef a, ObjectRef b) {
  SceneObject* x = a.get();
  SceneObject* y = b.get();
  return x && y && Physics::isTouching(*x, *y);
}

bool hitTest(ObjectRef obj, Vec2 point) {
  SceneObject* o = obj.get();
  return o && Physics::hit(*o, point);
}

Bounds colliderBounds(ObjectRef obj) {
  SceneObject* o = obj.get();
  return o ? Physics::bounds(*o) : Bounds{};
}

void setGravity(Vec2 g) { physics().setGravity(g); }
Vec2 gravity() { return physics().gravity(); }

AudioClip* loadClip(const std::string& resourcePath) { return audio().load(resourcePath); }
std::vector<AudioClip*> loadClips(const std::vector<std::string>& resourcePaths) {
  return audio().loadAll(resourcePaths);
}

}  // namespace pw
