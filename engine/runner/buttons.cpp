/*
 * Pairs the start and end of each finger's touch on a button. A Began touch walks the tree for its
 * target, climbs to the nearest button and records a press; the Ended or Canceled touch of that
 * finger takes the press out again, undoes the squash and may click. Presses hold object ids, not
 * pointers, because bindings can destroy objects between the two.
 */
#include "engine/runner/buttons.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/audio.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

namespace pw {

namespace {

bool insideQuad(const Vec2 q[4], Vec2 p) {
  // A quad squashed flat (a card cover mid-flip) covers nothing, not its
  // whole centre line.
  float area = (q[2].x - q[0].x) * (q[3].y - q[1].y) - (q[3].x - q[1].x) * (q[2].y - q[0].y);
  // The area is the cross product of the diagonals, twice the real one: a 100 by 50 quad gives
  // 10000.
  if (std::fabs(area) < 1e-3f) return false;
  // Works for either winding (mirrored objects wind the other way).
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    Vec2 a = q[i], b = q[(i + 1) % 4];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    // A point exactly on an edge's line takes no side, so the border counts as inside.
    if (s == 0) continue;
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  return true;
}

// Lets a touch on a label or picture inside a button reach the button; the search starts at the
// object itself.
SceneObject* buttonOf(SceneObject* o) {
  for (; o; o = o->parent())
    if (o->button) return o;
  return nullptr;
}

bool within(SceneObject* o, SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

SceneObject* Buttons::raycast(SceneObject& root, Vec2 p) {
  std::function<SceneObject*(SceneObject&)> visit = [&](SceneObject& o) -> SceneObject* {
    if (!o.activeSelf() || o.destroyed()) return nullptr;
    // Children go before their parent and later siblings first. A parent's own corners are not
    // tested before them, so a child reaching outside its parent can still be hit.
    for (size_t i = o.childCount(); i-- > 0;)
      if (SceneObject* hit = visit(*o.child(i))) return hit;
    bool target = (o.image && o.image->raycastTarget) || (o.button && !o.image);
    if (!target || o.size().x <= 0 || o.size().y <= 0) return nullptr;
    Vec2 q[4];
    o.worldCorners(q);
    return insideQuad(q, p) ? &o : nullptr;
  };
  return visit(root);
}

void Buttons::dispatch(SceneObject& root, const std::vector<Touch>& touches) {
  for (const Touch& t : touches) {
    if (t.phase == TouchPhase::Began) {
      SceneObject* b = buttonOf(raycast(root, t.position));
      // A button that is not interactable ends the search: no button further up is tried.
      if (!b || !b->button->interactable) continue;
      Vec3 s = b->localScale();
      const uint64_t id = b->id();
      presses_.push_back({t.fingerId, id, s});
      b->setLocalScale({s.x * b->button->pressScale, s.y * b->button->pressScale, s.z});
      b->button->pressed = true;
      if (b->button->sound) b->audioPlayer().playOneShot(b->button->sound);
      // A binding may destroy the button or its scene: look it up again after each.
      for (auto& bind : std::vector<Binding>(b->button->onPointerDown)) {
        if (!resolveObject(id)) break;
        bind.fire();
      }
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.finger == t.fingerId; });
      if (it == presses_.end()) continue;
      Press pr = *it;
      // Removed before any binding runs, since a binding can lead to changes in this list.
      presses_.erase(it);
      SceneObject* b = resolveObject(pr.objectId);
      if (!b || !b->button) continue;
      Vec3 squashed{pr.scale.x * b->button->pressScale, pr.scale.y * b->button->pressScale, pr.scale.z};
      // Restored only if the squash is still in place: pressed from 1 with pressScale 0.5, it must
      // still be 0.5. A scale set by something else meanwhile is kept.
      if (b->localScale() == squashed) b->setLocalScale(pr.scale);
      b->button->pressed = false;
      for (auto& bind : std::vector<Binding>(b->button->onPointerUp)) {
        if (!resolveObject(pr.objectId)) break;
        bind.fire();
      }
      b = resolveObject(pr.objectId);
      // Canceled touches run the up bindings but never click, nor does a release off the button.
      if (b && t.phase == TouchPhase::Ended && b->button->interactable && b->activeInHierarchy() &&
          within(raycast(root, t.position), b)) {
        // Both lists are copied before the first call, which may free the button that holds them.
        std::vector<Binding> clicks = b->button->onClick;
        std::vector<ClickListener> listeners = b->button->clickListeners;
        for (auto& bind : clicks) {
          if (!resolveObject(pr.objectId)) break;
          bind.fire();
        }
        for (auto& l : listeners) {
          if (!resolveObject(pr.objectId)) break;
          l.fire();
        }
      }
    }
  }
}

void Buttons::forget(uint64_t objectId) {
  std::erase_if(presses_, [&](const Press& p) { return p.objectId == objectId; });
}

}  // namespace pw
