// Checkable references to scene objects and their components: an object id
// that resolves to nothing once the object is destroyed, so whatever a script
// keeps (fields, lists, callbacks) can never reach a freed object.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pw {

class SceneObject;
struct Image;
struct Text;
struct Button;
struct Collider;
struct Rigidbody;
class AudioPlayer;
class Animator;
struct LineDrawer;
class ParticleOverlay;
class PaintCanvas;

// The live object with this id; null once it is destroyed (from the moment
// destruction is asked for, not only when it is freed at the end of the frame).
SceneObject* resolveObject(uint64_t id);
uint64_t objectId(const SceneObject* o);

// How a handle reaches its component on an object; null when it has none.
template <class T> T* componentOf(SceneObject& o);
template <> inline SceneObject* componentOf<SceneObject>(SceneObject& o) { return &o; }
template <> Image* componentOf<Image>(SceneObject& o);
template <> Text* componentOf<Text>(SceneObject& o);
template <> Button* componentOf<Button>(SceneObject& o);
template <> Collider* componentOf<Collider>(SceneObject& o);
template <> Rigidbody* componentOf<Rigidbody>(SceneObject& o);
template <> AudioPlayer* componentOf<AudioPlayer>(SceneObject& o);
template <> Animator* componentOf<Animator>(SceneObject& o);
template <> LineDrawer* componentOf<LineDrawer>(SceneObject& o);
template <> ParticleOverlay* componentOf<ParticleOverlay>(SceneObject& o);
template <> PaintCanvas* componentOf<PaintCanvas>(SceneObject& o);

// Whether a live object has the component: an audio player is always there
// to be made on first use, so asking makes none.
template <class T> bool hasComponent(SceneObject& o) { return componentOf<T>(o) != nullptr; }
template <> inline bool hasComponent<AudioPlayer>(SceneObject&) { return true; }

template <class T = SceneObject> class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // A component handle names the object that holds the component.
  Ref(SceneObject* o) : id_(objectId(o)) {}
  // Handles to the same object, say an object and its image, convert freely.
  template <class U> Ref(const Ref<U>& other) : id_(other.id()) {}

  T* get() const {
    SceneObject* o = resolveObject(id_);
    return o ? componentOf<T>(*o) : nullptr;
  }
  SceneObject* object() const { return resolveObject(id_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const {
    SceneObject* o = resolveObject(id_);
    return o && hasComponent<T>(*o);
  }
  uint64_t id() const { return id_; }
  void reset() { id_ = 0; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const SceneObject* o) const { return id_ == objectId(o); }

 private:
  uint64_t id_ = 0;
};

using ObjectRef = Ref<SceneObject>;
using ImageRef = Ref<Image>;
using TextRef = Ref<Text>;
using PlayerRef = Ref<AudioPlayer>;
using CanvasRef = Ref<PaintCanvas>;

}  // namespace pw
