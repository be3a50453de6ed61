/*
 * Looks up a script's methods and timed routines by name and keeps the registry of script types. A
 * Script finds both in its type_, and hands every matter of timing to scheduler(), with itself as
 * the owner, so stopping or cancelling touches its own entries.
 */
#include "engine/script.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace pw {

void Script::StartCoroutine(const std::string& method, float arg) {
  auto it = type_->routines.find(method);
  if (it == type_->routines.end()) {
    log().warnOnce("routine:" + type_->name + "." + method,
                   "script " + type_->name + " has no timed routine \"" + method + "\"");
    return;
  }
  // Checked after the lookup, so a misspelt name is reported even while the object is inactive.
  if (!object_->activeInHierarchy()) return;  // an inactive object runs no routines
  scheduler().start(this, method, it->second.start(*this, arg));
}

void Script::StopAllCoroutines() { scheduler().stopAll(this); }
// A rate of 0 marks a call that does not repeat.
void Script::Invoke(const std::string& method, float delay) { scheduler().invoke(this, method, delay, 0); }
void Script::InvokeRepeating(const std::string& method, float delay, float rate) {
  scheduler().invoke(this, method, delay, rate);
}
void Script::CancelInvoke(const std::string& method) { scheduler().cancelInvoke(this, method); }
void Script::CancelInvoke() { scheduler().cancelInvokes(this); }
bool Script::IsInvoking(const std::string& method) const { return scheduler().isInvoking(this, method); }

bool Script::callMethod(const std::string& method, const std::string& arg) {
  auto it = type_->methods.find(method);
  if (it == type_->methods.end()) return false;
  MethodArg a;
  std::string text = arg;
  // A method wanting a value gets "0" for an empty argument; a String method gets the empty text
  // itself.
  if (text.empty() && it->second.arg != ArgKind::String && it->second.arg != ArgKind::None) text = "0";
  if (!parseMethodArg(it->second.arg, text, a)) {
    log().warn("method " + type_->name + "." + method + " cannot take \"" + arg + "\"");
    return false;
  }
  it->second.call(*this, a);
  return true;
}

ScriptRegistry& ScriptRegistry::instance() {
  // Built on first use, so it is ready whichever static initialiser asks first.
  static ScriptRegistry r;
  return r;
}

const ScriptType* ScriptRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const ScriptType*> ScriptRegistry::all() const {
  std::vector<const ScriptType*> out;
  for (auto& [n, t] : types_) out.push_back(t.get());
  return out;
}

ScriptType& ScriptRegistry::add(ScriptType t) {
  // Adding a name again destroys the earlier type, and pointers to it from find() or all() dangle.
  auto& slot = types_[t.name];
  slot = std::make_unique<ScriptType>(std::move(t));
  return *slot;
}

}  // namespace pw
