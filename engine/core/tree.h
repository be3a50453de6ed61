// What only the engine changes in the scene graph: children added and taken
// out, scripts attached, destruction marked and components made. Scripts ask
// for these through pw::instantiate, pw::destroy and the scene files, which
// apply them where the frame allows.
#pragma once
#include <memory>

#include "pollywick/object.h"
#include "pollywick/script.h"

namespace pw {

struct SceneTree {
  static SceneObject* addChild(SceneObject& parent, std::unique_ptr<SceneObject> c, int index = -1) {
    return parent.addChild(std::move(c), index);
  }
  static std::unique_ptr<SceneObject> detach(SceneObject& parent, SceneObject* c) { return parent.detach(c); }
  // A new script of that type on the object, raising no hook.
  static Script* addScript(SceneObject& o, const ScriptType& type) {
    std::unique_ptr<Script> s = type.create();
    s->object_ = &o;
    s->type_ = &type;
    return o.addScript(std::move(s));
  }
  static void markDestroyed(SceneObject& o) { o.markDestroyed(); }

  // A fresh component in the slot, replacing what it held.
  template <class T> static T& make(Owned<T>& slot) {
    slot.p_ = std::make_unique<T>();
    return *slot.p_;
  }
  template <class T> static void drop(Owned<T>& slot) { slot.p_.reset(); }
};

}  // namespace pw
