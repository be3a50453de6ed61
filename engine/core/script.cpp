/*
 * Gives a script its calls for routines, delayed calls, tweens and button clicks, and keeps the
 * registry of script types. Most calls forward to the current scene's scheduler or tweens, passing
 * the script itself or its object's id so that the work stays tied to that object. Named routines
 * and methods are looked up in the tables of type_, and text arguments go through parseMethodArg.
 * object_ and type_ are used without a null check, so a script must be attached, as
 * SceneTree::addScript does, before these calls are made.
 */
#include "pollywick/script.h"

#include "engine/core/scheduler.h"
#include "engine/core/tween.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

namespace pw {

void Script::startCoroutine(const std::string& method, float arg) {
  auto it = type_->routines.find(method);
  if (it == type_->routines.end()) {
    log().warnOnce("routine:" + type_->name + "." + method,
                   "script " + type_->name + " has no timed routine \"" + method + "\"");
    return;
  }
  if (!object_->activeInHierarchy()) return;  // an inactive object runs no routines
  // The routine is only built here, after both checks, so a refused start runs none of its
  // factory.
  scheduler().start(this, method, it->second.start(*this, arg));
}

// The routine is already built, so the name is only a label for the scheduler and is not looked up
// in type_.
void Script::startCoroutine(const std::string& method, Routine routine) {
  if (!object_->activeInHierarchy()) return;
  scheduler().start(this, method, std::move(routine));
}

void Script::stopAllCoroutines() { scheduler().stopAll(this); }
// A rate of 0 marks the call as firing once; a rate of 0 or less given to invokeRepeating does the
// same.
void Script::invoke(const std::string& method, float delay) { scheduler().invoke(this, method, delay, 0); }
void Script::invokeRepeating(const std::string& method, float delay, float rate) {
  scheduler().invoke(this, method, delay, rate);
}
void Script::cancelInvoke(const std::string& method) { scheduler().cancelInvoke(this, method); }
void Script::cancelInvoke() { scheduler().cancelInvokes(this); }
bool Script::isInvoking(const std::string& method) const { return scheduler().isInvoking(this, method); }

bool Script::callMethod(const std::string& method, const std::string& arg) {
  auto it = type_->methods.find(method);
  if (it == type_->methods.end()) return false;
  MethodArg a;
  std::string text = arg;
  // An empty argument becomes "0", which parses as false, 0 or 0.0. String keeps the empty text
  // and None ignores it. The warning below still quotes the argument as it was given.
  if (text.empty() && it->second.arg != ArgKind::String && it->second.arg != ArgKind::None) text = "0";
  if (!parseMethodArg(it->second.arg, text, a)) {
    log().warn("method " + type_->name + "." + method + " cannot take \"" + arg + "\"");
    return false;
  }
  it->second.call(*this, a);
  return true;
}

// Returns 0 and drops the callbacks when the target has gone. The last argument makes this
// script's object the owner, so the tween ends when either the target or that object goes.
uint64_t Script::tweenValue(ObjectRef target, const std::string& key, float from, float to, float duration, Ease e,
                            std::function<void(float)> onUpdate, std::function<void()> onComplete) {
  SceneObject* t = target.get();
  if (!t) return 0;
  return tweens().value(t, key, from, to, duration, e, std::move(onUpdate), std::move(onComplete), object_->id());
}

uint64_t Script::tweenVector(ObjectRef target, const std::string& key, Vec3 from, Vec3 to, float duration, Ease e,
                             std::function<void(Vec3)> onUpdate, std::function<void()> onComplete) {
  SceneObject* t = target.get();
  if (!t) return 0;
  return tweens().vector(t, key, from, to, duration, e, std::move(onUpdate), std::move(onComplete), object_->id());
}

uint64_t Script::tweenColor(ObjectRef target, const std::string& key, Color from, Color to, float duration, Ease e,
                            std::function<void(Color)> onUpdate, std::function<void()> onComplete) {
  SceneObject* t = target.get();
  if (!t) return 0;
  return tweens().color(t, key, from, to, duration, e, std::move(onUpdate), std::move(onComplete), object_->id());
}

// Matches by target and key, not by owner, so it also stops a tween that another script started
// there.
void Script::stopTween(ObjectRef target, const std::string& key) {
  if (SceneObject* t = target.get()) tweens().stop(t, key);
}

bool Script::tweenRunning(ObjectRef target, const std::string& key) const {
  SceneObject* t = target.get();
  return t && tweens().running(t, key);
}

void Script::addClickListener(ObjectRef button, std::function<void()> listener) {
  Button* b = Ref<Button>(button).get();
  if (!b) {
    log().warn("script " + type_->name + ": no button to listen to");
    return;
  }
  // The listener is stored with the object's id rather than a pointer to the script. Each call
  // appends, so adding the same listener twice stores it twice.
  b->clickListeners.push_back({object_->id(), std::move(listener)});
}

ScriptRegistry& ScriptRegistry::instance() {
  static ScriptRegistry r;
  return r;
}

// The pointer leads to a separately allocated type, so it stays good while other types are added,
// until add replaces this name.
const ScriptType* ScriptRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const ScriptType*> ScriptRegistry::all() const {
  std::vector<const ScriptType*> out;
  for (auto& [n, t] : types_) out.push_back(t.get());
  return out;
}

// Adding a name again frees the earlier ScriptType. Scripts keep a bare pointer to their type, so
// do this only while none of that type are alive.
ScriptType& ScriptRegistry::add(ScriptType t) {
  auto& slot = types_[t.name];
  slot = std::make_unique<ScriptType>(std::move(t));
  return *slot;
}

// On failure returns false and leaves out as it was.
bool parseMethodArg(ArgKind kind, const std::string& text, MethodArg& out) {
  try {
    switch (kind) {
      case ArgKind::None: out = std::monostate{}; return true;
      case ArgKind::String: out = text; return true;
      case ArgKind::Bool:
        if (text == "true" || text == "1")
          out = true;
        else if (text == "false" || text == "0")
          out = false;
        else
          return false;
        return true;
      case ArgKind::Int: {
        size_t n = 0;
        int v = std::stoi(text, &n);
        // The whole text must be used up: "3.5" as an Int stops after one character of three and
        // is refused. Text with no number, or one out of range, throws and ends in the final
        // return false.
        if (n != text.size()) return false;
        out = v;
        return true;
      }
      case ArgKind::Float: {
        size_t n = 0;
        float v = std::stof(text, &n);
        if (n != text.size()) return false;
        out = v;
        return true;
      }
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace pw
