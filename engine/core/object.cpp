/*
 * Implements the scene tree's node: a parent owns its children, and each node carries a transform,
 * an optional layout, components and scripts. World values are not cached but worked out by
 * walking up the parents at each call. Handles keep an id that is looked up among the living
 * objects, so a freed or destroyed object resolves to null. Switching an object on or off raises
 * the script callbacks through its subtree. Layout runs from the top down, because a child's size
 * and place come from its parent's finished size.
 */
#include "pollywick/object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "engine/audio/audio.h"
#include "engine/core/scheduler.h"
#include "engine/core/tree.h"
#include "engine/physics/physics.h"
#include "pollywick/animator.h"
#include "pollywick/focus.h"
#include "pollywick/handle.h"
#include "pollywick/line.h"
#include "pollywick/paint_canvas.h"
#include "pollywick/particles.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"

namespace pw {

static std::atomic<uint64_t> gNextId{1};

// Every object alive, by id: what handles resolve through. Objects are made
// and freed on the main thread only.
static std::unordered_map<uint64_t, SceneObject*>& liveObjects() {
  static std::unordered_map<uint64_t, SceneObject*> m;
  return m;
}

// An object marked destroyed but not yet freed already counts as gone.
SceneObject* resolveObject(uint64_t id) {
  if (!id) return nullptr;
  auto& m = liveObjects();
  auto it = m.find(id);
  return it == m.end() || it->second->destroyed() ? nullptr : it->second;
}

uint64_t objectId(const SceneObject* o) { return o ? o->id() : 0; }

template <> Image* componentOf<Image>(SceneObject& o) { return o.image.get(); }
template <> Text* componentOf<Text>(SceneObject& o) { return o.text.get(); }
template <> Button* componentOf<Button>(SceneObject& o) { return o.button.get(); }
template <> Collider* componentOf<Collider>(SceneObject& o) { return o.collider.get(); }
template <> Rigidbody* componentOf<Rigidbody>(SceneObject& o) { return o.body.get(); }
// Unlike the others this never gives null: asking makes the player.
template <> AudioPlayer* componentOf<AudioPlayer>(SceneObject& o) { return &o.audioPlayer(); }
template <> Animator* componentOf<Animator>(SceneObject& o) { return o.animator.get(); }
template <> LineDrawer* componentOf<LineDrawer>(SceneObject& o) { return o.line.get(); }
template <> ParticleOverlay* componentOf<ParticleOverlay>(SceneObject& o) { return o.particles.get(); }
template <> PaintCanvas* componentOf<PaintCanvas>(SceneObject& o) { return o.paint.get(); }

SceneObject::SceneObject(std::string name) : id_(gNextId++), name_(std::move(name)) { liveObjects()[id_] = this; }
SceneObject::~SceneObject() {
  // Children first, while this object still resolves for their scripts.
  children_.clear();
  scripts_.clear();
  liveObjects().erase(id_);
}

// Counts only the earlier siblings of the same name, the numbering find() reads back, so a segment
// can change when siblings are reordered or removed.
std::string SceneObject::pathSegment() const {
  int n = 0;
  if (parent_)
    for (auto& c : parent_->children_) {
      if (c.get() == this) break;
      if (c->name_ == name_) ++n;
    }
  return n ? name_ + "#" + std::to_string(n) : name_;
}

std::string SceneObject::path() const {
  // The engine's invisible root is not part of any path.
  if (!parent_ || !parent_->parent_) return pathSegment();
  return parent_->path() + "/" + pathSegment();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// Under an inactive parent only the flag changes; the scripts hear of it when the parent's own
// switch reaches them.
void SceneObject::setActive(bool active) {
  if (active == active_) return;
  bool was = activeInHierarchy();
  active_ = active;
  if (activeInHierarchy() != was) propagateActive(was);
}

// Raises enable or disable on every script whose effective state flipped:
// those in the subtree that are not held inactive by themselves or a parent
// below this object.
void SceneObject::propagateActive(bool wasActive) {
  bool nowActive = !wasActive;
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // This object's own flag is the one that just changed; below it, an
    // inactive object keeps its subtree as it was.
    if (o != this && !o->active_) continue;
    for (auto& s : o->scripts_) {
      if (nowActive) {
        if (!s->awoken_) {
          s->awoken_ = true;
          s->awake();
        }
        if (!s->enabledCalled_) {
          // Marked before the call, so an onEnable that switches its own object off again still
          // gets the matching onDisable.
          s->enabledCalled_ = true;
          s->onEnable();
        }
      } else if (s->enabledCalled_) {
        s->enabledCalled_ = false;
        // Timed routines stop with their object; delayed calls go on.
        scheduler().stopAll(s.get());
        s->onDisable();
      }
    }
    if (o->particles && !nowActive) o->particles->stop();
    // Pushed in reverse, so the stack gives the children back first to last, each with its subtree
    // before the next.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
}

SceneObject* SceneObject::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // "Lily#2" is the third child called Lily; a plain name is the first.
    size_t hash = part.rfind('#');
    // Only one to ten digits after the last # count as a number; otherwise the whole part is taken
    // as a name.
    if (hash != std::string_view::npos && hash + 1 < part.size() &&
        part.find_first_not_of("0123456789", hash + 1) == std::string_view::npos && hash + 12 > part.size()) {
      std::string_view name = part.substr(0, hash);
      long n = std::stol(std::string(part.substr(hash + 1)));
      const SceneObject* match = nullptr;
      for (auto& c : cur->children_)
        if (c->name_ == name && n-- == 0) {
          match = c.get();
          break;
        }
      // With no such numbered sibling, an object whose real name is "Lily#2" is still found.
      cur = match ? match : cur->findChild(part);
    } else {
      cur = cur->findChild(part);
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

// Takes ownership; a negative index, or one at or past the end, appends. The child keeps its local
// transform, so its world position may change, and no script callback is raised.
SceneObject* SceneObject::addChild(std::unique_ptr<SceneObject> c, int index) {
  c->parent_ = this;
  SceneObject* raw = c.get();
  if (index < 0 || index >= static_cast<int>(children_.size()))
    children_.push_back(std::move(c));
  else
    children_.insert(children_.begin() + index, std::move(c));
  return raw;
}

// Hands ownership to the caller, so dropping the result frees the subtree; null when c is not a
// direct child.
std::unique_ptr<SceneObject> SceneObject::detach(SceneObject* c) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == c; });
  if (it == children_.end()) return nullptr;
  auto out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

int SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return 0;
}

// The index counts without this object, which is taken out first: of A, B, C, moving A to 1 gives
// B, A, C, and -1 puts it last.
void SceneObject::setSiblingIndex(int i) {
  if (!parent_) return;
  SceneObject* p = parent_;
  auto self = p->detach(this);
  p->addChild(std::move(self), i);
}

Affine SceneObject::localMatrix() const {
  return Affine::trs({localPos_.x, localPos_.y}, rot_, {localScale_.x, localScale_.y});
}

Affine SceneObject::worldMatrix() const {
  Affine m = localMatrix();
  // Each parent goes on the left, so the local transform is applied first and the topmost one
  // last.
  for (const SceneObject* o = parent_; o; o = o->parent_) m = o->localMatrix() * m;
  return m;
}

// Only x and y pass through the parents; z is the local one.
Vec3 SceneObject::position() const {
  Vec2 p = parent_ ? parent_->worldMatrix().apply(localPos_.xy()) : localPos_.xy();
  return {p.x, p.y, localPos_.z};
}

void SceneObject::setPosition(Vec3 world) {
  Vec2 p = parent_ ? parent_->worldMatrix().inverse().apply(world.xy()) : world.xy();
  localPos_ = {p.x, p.y, world.z};
}

float SceneObject::rotation() const { return worldMatrix().rotationDeg(); }

void SceneObject::setRotation(float worldDeg) {
  float parentRot = parent_ ? parent_->worldMatrix().rotationDeg() : 0.f;
  rot_ = worldDeg - parentRot;
}

void SceneObject::setLayout(const RectLayout& l) { layout_ = std::make_unique<RectLayout>(l); }

void SceneObject::applyLayout() {
  if (layout_ && parent_) {
    Vec2 ps = parent_->size_;
    Vec2 parentMin = ps * parent_->pivot_ * -1.f;
    // With anchors 0 and 1, a parent 800 wide and a sizeDelta of -40 the width is 760; with equal
    // anchors sizeDelta is the whole size.
    size_ = layout_->sizeDelta + (layout_->anchorMax - layout_->anchorMin) * ps;
    Vec2 anchorRef = parentMin + Vec2{lerp(layout_->anchorMin.x, layout_->anchorMax.x, pivot_.x),
                                      lerp(layout_->anchorMin.y, layout_->anchorMax.y, pivot_.y)} *
                                     ps;
    Vec2 p = anchorRef + layout_->anchoredPosition;
    localPos_.x = p.x;
    localPos_.y = p.y;
    if (layout_->fit >= 0 && size_.x > 0 && size_.y > 0) {
      const float m = 2 * layout_->fit;
      const float parentScale = std::fabs(parent_->worldMatrix().scale().x);
      const float cap = parentScale > 1e-6f ? 1.f / parentScale : 1.f;
      // The largest scale that leaves the margin on both sides, capped so that fitting does not
      // enlarge past nominal size. A parent of 800 x 600 at world scale 1, fit 20 and size 1000 x
      // 400 give min(760/1000, 560/400, 1) = 0.76. The floor of 0.05 keeps the scale positive when
      // the margins leave no room.
      const float s = std::max(0.05f, std::min({(ps.x - m) / size_.x, (ps.y - m) / size_.y, cap}));
      localScale_ = {s, s, localScale_.z};
    }
  }
  // The grid goes first, since it rewrites the cells' anchors and offsets, which their own
  // applyLayout() then turns into positions.
  if (grid) applyGrid();
  for (auto& c : children_) c->applyLayout();
}

void SceneObject::applyGrid() {
  GridLayout& g = *grid;
  std::vector<SceneObject*> cells;
  // Inactive children and those without a layout take no cell, so the rest close up.
  for (auto& c : children_)
    if (c->active_ && c->layout_) cells.push_back(c.get());
  if (cells.empty()) return;
  const int n = static_cast<int>(cells.size());
  // One cell's nominal size on screen, in this object's units.
  float worldScale = std::fabs(worldMatrix().scale().x);
  float cap = worldScale > 1e-6f ? 1.f / worldScale : 1.f;
  int bestCols = 0;
  float best = -1;
  // Each column count is tried and the largest scale wins. Five cells of 100 x 100 with spacing
  // 10, in 340 x 300 at world scale 1: 5 columns need a width of 540, scale 0.63; 3 columns need
  // 320 x 210 and reach the cap of 1, so 3 is chosen.
  for (int cols : g.columns) {
    if (cols < 1) continue;
    cols = std::min(cols, n);
    int rows = (n + cols - 1) / cols;
    float needW = cols * g.cell.x + (cols - 1) * g.spacing.x;
    float needH = rows * g.cell.y + (rows - 1) * g.spacing.y;
    float s = std::min({needW > 0 ? size_.x / needW : cap, needH > 0 ? size_.y / needH : cap, cap});
    // Ties keep the earlier choice: the order written is the preference.
    if (s > best + 1e-4f) {
      best = s;
      bestCols = cols;
    }
  }
  if (bestCols == 0 || best <= 0) return;
  g.chosenColumns = bestCols;
  g.chosenScale = best;
  const int rows = (n + bestCols - 1) / bestCols;
  const Vec2 step = (g.cell + g.spacing) * best;
  for (int i = 0; i < n; ++i) {
    int row = i / bestCols, col = i % bestCols;
    // A short last row is centred too.
    int inRow = row == rows - 1 ? n - row * bestCols : bestCols;
    SceneObject* c = cells[static_cast<size_t>(i)];
    c->layout_->anchorMin = c->layout_->anchorMax = {0.5f, 0.5f};
    // Offsets from the centre, with row 0 on top. In the example above, the last row holds two
    // cells at x -55 and 55; y is 55 for row 0 and -55 for row 1.
    c->layout_->anchoredPosition = {(col - (inRow - 1) * 0.5f) * step.x, ((rows - 1) * 0.5f - row) * step.y};
    c->localScale_ = {best, best, c->localScale_.z};
  }
}

void SceneObject::worldCorners(Vec2 out[4]) const {
  Affine m = worldMatrix();
  Vec2 mn = size_ * pivot_ * -1.f;
  Vec2 mx = mn + size_;
  out[0] = m.apply(mn);
  out[1] = m.apply({mx.x, mn.y});
  out[2] = m.apply(mx);
  out[3] = m.apply({mn.x, mx.y});
}

// The upright box around the four corners, so a rotated object can get a box larger than itself.
Bounds SceneObject::worldBounds() const {
  Vec2 q[4];
  worldCorners(q);
  Bounds b{q[0], q[0]};
  for (Vec2 p : q) {
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}

// Local coordinates start at the pivot: size 100 x 40 with pivot (0, 0) has its centre at local
// (50, 20).
Vec2 SceneObject::worldCenter() const {
  Vec2 local = size_ * (Vec2{0.5f, 0.5f} - pivot_);
  return worldMatrix().apply(local);
}

Script* SceneObject::addScript(std::unique_ptr<Script> s) {
  scripts_.push_back(std::move(s));
  return scripts_.back().get();
}

Script* SceneObject::script(std::string_view typeName) const {
  for (auto& s : scripts_)
    if (s->type().name == typeName) return s.get();
  return nullptr;
}

// Only sets flags: from here on handles resolve to null, while the memory stays until the owner
// frees it.
void SceneObject::markDestroyed() {
  destroyed_ = true;
  for (auto& c : children_) c->markDestroyed();
}

AudioPlayer& SceneObject::audioPlayer() {
  if (!audio) SceneTree::make(audio);
  return *audio;
}

}  // namespace pw
