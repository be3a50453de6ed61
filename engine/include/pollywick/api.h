// The engine as a script sees it: finding, making and destroying objects,
// asking for a scene, the screen, physics queries and sounds. Loading,
// stepping and drawing belong to the app and the headless runner, so they are
// not here. Tweens, routines and delayed calls are the Script's own calls.
#pragma once
#include <string>
#include <vector>

#include "pollywick/body.h"
#include "pollywick/handle.h"
#include "pollywick/math.h"

namespace pw {

struct Template;
class AudioClip;

// An object by scene path ("Canvas/Board"); empty when there is none.
ObjectRef find(const std::string& path);
// A template built under parent (the scene root when empty), laid out and
// woken; empty on failure, which is logged.
ObjectRef instantiate(const Template* tpl, ObjectRef parent);
ObjectRef instantiate(const Template* tpl, ObjectRef parent, Vec3 worldPosition);
// The number of children an instance of the template starts with.
int templateChildCount(const Template* tpl);
// Handles to it resolve to nothing at once; it is freed at the end of the frame.
void destroy(ObjectRef obj);

// The scene changes at the end of the frame, never in the middle of one.
void requestScene(const std::string& name);
const std::string& currentScene();

Vec2 screenSize();
float canvasScale();

// Physics of the current scene.
bool isTouching(ObjectRef a, ObjectRef b);
// The games' hit test: the point inside the enabled collider's world bounds.
bool hitTest(ObjectRef obj, Vec2 point);
Bounds colliderBounds(ObjectRef obj);
void setGravity(Vec2 pixelsPerSecond2);
Vec2 gravity();

// A sound by resource path ("numeros/2/translate_tts.7"); a missing file is
// reported once and the clip plays nothing.
AudioClip* loadClip(const std::string& resourcePath);
// Many at once, decoded ahead of play on worker threads: what a scene loads
// at start without waiting for them.
std::vector<AudioClip*> loadClips(const std::vector<std::string>& resourcePaths);

}  // namespace pw
