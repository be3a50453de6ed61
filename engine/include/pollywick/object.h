// The scene graph: named objects with an active flag, ordered children, a
// transform in screen pixels (origin bottom-left, y up) and a fixed set of
// optional components, plus the scripts attached to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pollywick/handle.h"
#include "pollywick/math.h"

namespace pw {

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
struct Focusable;
class Script;
struct SceneTree;

// A component slot of an object: scripts use the component it holds, only the
// engine fills or empties it (a collider taken away mid-frame would be met as
// null by the physics step).
template <class T> class Owned {
 public:
  T* get() const { return p_.get(); }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

 private:
  friend struct SceneTree;
  std::unique_ptr<T> p_;
};

// A UI rectangle laid out against its parent's rectangle, in reference units
// (the canvas scales reference units to pixels).
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta;
  // At least 0: the object (a dialog's panel) is scaled to fill its parent
  // but this margin on every side, as a grid cell is, never beyond one
  // pixel per unit; an upright screen then shows it large, not shrunk whole.
  float fit = -1;
};

// Lays out the active children in a centred grid of equal cells, with the
// column count (one of `columns`) that gives the largest cells inside the
// object's rectangle. A cell is never drawn larger than its nominal size in
// pixels, so a roomy screen gets more columns of full-size cells instead.
struct GridLayout {
  Vec2 cell{250, 250};
  Vec2 spacing;
  std::vector<int> columns{1};
  // Chosen at the last layout: columns and the children's scale.
  int chosenColumns = 0;
  float chosenScale = 1;
};

class SceneObject {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  // Unique among all objects: the n-th later sibling of the same name is
  // "Name#n", as in "Canvas/Pond/Lily#2" for the third Lily.
  std::string path() const;
  std::string pathSegment() const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Raises enable/disable on the scripts whose effective state changes.
  void setActive(bool active);

  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  SceneObject* findChild(std::string_view name) const;
  // Relative path such as "Interior/Imatge" or "Pond/Lily#2"; a plain name
  // is the first child of that name.
  SceneObject* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int i);
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

  // Transform.
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) { localPos_ = p; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  float localRotation() const { return rot_; }  // degrees about the view axis
  void setLocalRotation(float deg) { rot_ = deg; }
  Affine localMatrix() const;
  Affine worldMatrix() const;
  Vec3 position() const;
  void setPosition(Vec3 world);
  float rotation() const;  // world, degrees
  void setRotation(float worldDeg);
  Vec2 lossyScale() const { return worldMatrix().scale(); }

  // UI rectangle: size in local units and the pivot within it.
  Vec2 size() const { return size_; }
  void setSize(Vec2 s) { size_ = s; }
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p) { pivot_ = p; }
  bool hasLayout() const { return layout_ != nullptr; }
  RectLayout* layout() { return layout_.get(); }
  void setLayout(const RectLayout& l);
  // Re-applies anchors against the parent's rectangle, for this subtree.
  void applyLayout();
  void applyGrid();
  // The four world corners of the rectangle, counter-clockwise from bottom-left.
  void worldCorners(Vec2 out[4]) const;
  Bounds worldBounds() const;  // the box round those corners
  Vec2 worldCenter() const;

  // Components; each is optional.
  Owned<Image> image;
  Owned<Text> text;
  Owned<Button> button;
  Owned<Collider> collider;
  Owned<Rigidbody> body;
  Owned<AudioPlayer> audio;
  // The object's audio player, made on first use: scripts play their sounds there.
  AudioPlayer& audioPlayer();
  Owned<Animator> animator;
  Owned<LineDrawer> line;
  Owned<ParticleOverlay> particles;
  Owned<GridLayout> grid;
  Owned<PaintCanvas> paint;
  Owned<Focusable> focus;  // pressable by keys, a controller or a switch
  bool isCanvas = false;

  const std::vector<std::unique_ptr<Script>>& scripts() const { return scripts_; }
  Script* script(std::string_view typeName) const;
  template <class T> T* script() const {
    for (auto& s : scripts_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // From the moment destruction is asked for (pw::destroy); the object is
  // freed at the end of the frame.
  bool destroyed() const { return destroyed_; }

 private:
  friend struct SceneTree;  // the engine's own changes: engine/core/tree.h
  SceneObject* addChild(std::unique_ptr<SceneObject> c, int index = -1);
  std::unique_ptr<SceneObject> detach(SceneObject* c);
  Script* addScript(std::unique_ptr<Script> s);
  void markDestroyed();
  void propagateActive(bool wasActive);

  uint64_t id_;
  std::string name_;
  bool active_ = true;
  bool destroyed_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  Vec3 localPos_;
  Vec3 localScale_{1, 1, 1};
  float rot_ = 0;
  Vec2 size_;
  Vec2 pivot_{0.5f, 0.5f};
  std::unique_ptr<RectLayout> layout_;
  std::vector<std::unique_ptr<Script>> scripts_;
};

// Calls f on every object of the subtree, parents before children.
template <class F> void forEachObject(SceneObject& root, F&& f) {
  f(root);
  for (size_t i = 0; i < root.childCount(); ++i) forEachObject(*root.child(i), f);
}

}  // namespace pw
