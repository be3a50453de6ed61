// Scripts: the base class the engine calls at fixed moments, and the registry
// where each script class names itself, its scene-set fields and the methods
// that buttons, delayed calls and timed routines reach by name.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "pollywick/ease.h"
#include "pollywick/handle.h"
#include "pollywick/math.h"
#include "pollywick/routine.h"

namespace pw {

class SceneObject;
struct Image;
struct Text;
class AudioClip;
class AudioPlayer;
struct Template;
struct ScriptType;

class Script {
 public:
  virtual ~Script() = default;
  // Engine hooks, all on the main thread. Defaults do nothing.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter2D(SceneObject& /*other*/) {}
  // The app goes to the background (true) or comes back (false); a browser
  // tab or a tablet's app may be closed while away without another word.
  virtual void onApplicationPause(bool /*paused*/) {}

  SceneObject& gameObject() const { return *object_; }
  ObjectRef self() const { return ObjectRef(object_); }
  const ScriptType& type() const { return *type_; }

  // Timed routines and delayed calls by method name; they belong to this script.
  void startCoroutine(const std::string& method, float arg = 0);
  // A routine of this script's own that takes more than one argument, filed
  // under its name as if started by it.
  void startCoroutine(const std::string& method, Routine routine);
  void stopAllCoroutines();
  void invoke(const std::string& method, float delay);
  void invokeRepeating(const std::string& method, float delay, float rate);
  void cancelInvoke(const std::string& method);
  void cancelInvoke();
  bool isInvoking(const std::string& method) const;

  // Calls a registered method by name, as a button would; false when unknown.
  bool callMethod(const std::string& method, const std::string& arg = {});

  // Tweens on a target object under a key, owned by this script: they stop,
  // callbacks and all, when the target or this script's object goes. A new
  // tween under a key in use stops the old one where it is.
  uint64_t tweenValue(ObjectRef target, const std::string& key, float from, float to, float duration, Ease e,
                      std::function<void(float)> onUpdate, std::function<void()> onComplete = {});
  uint64_t tweenVector(ObjectRef target, const std::string& key, Vec3 from, Vec3 to, float duration, Ease e,
                       std::function<void(Vec3)> onUpdate, std::function<void()> onComplete = {});
  uint64_t tweenColor(ObjectRef target, const std::string& key, Color from, Color to, float duration, Ease e,
                      std::function<void(Color)> onUpdate, std::function<void()> onComplete = {});
  void stopTween(ObjectRef target, const std::string& key);
  bool tweenRunning(ObjectRef target, const std::string& key) const;

  // A click listener on a button, owned by this script: never called once
  // this script's object has gone.
  void addClickListener(ObjectRef button, std::function<void()> listener);

 private:
  friend class Engine;
  friend class SceneObject;
  friend struct SceneTree;  // attaches a script to its object: engine/core/tree.h
  SceneObject* object_ = nullptr;
  const ScriptType* type_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
};

enum class FieldKind {
  Int,
  Float,
  Bool,
  U8,
  String,
  Object,
  Image,
  Text,
  Clip,
  Player,
  ClipArray,
  ObjectArray,
  StringArray,
  IntArray,
  FloatArray,
  Vec2,
  Vec3,
  Vec3Array,
  Color,
  Template
};

template <class T> constexpr FieldKind fieldKindOf();
template <> constexpr FieldKind fieldKindOf<int>() { return FieldKind::Int; }
template <> constexpr FieldKind fieldKindOf<float>() { return FieldKind::Float; }
template <> constexpr FieldKind fieldKindOf<bool>() { return FieldKind::Bool; }
template <> constexpr FieldKind fieldKindOf<unsigned char>() { return FieldKind::U8; }
template <> constexpr FieldKind fieldKindOf<std::string>() { return FieldKind::String; }
// Objects and their components are held as handles, never as pointers: a
// pointer field would outlive its object. Clips live for the whole run.
template <> constexpr FieldKind fieldKindOf<ObjectRef>() { return FieldKind::Object; }
template <> constexpr FieldKind fieldKindOf<ImageRef>() { return FieldKind::Image; }
template <> constexpr FieldKind fieldKindOf<TextRef>() { return FieldKind::Text; }
template <> constexpr FieldKind fieldKindOf<AudioClip*>() { return FieldKind::Clip; }
template <> constexpr FieldKind fieldKindOf<PlayerRef>() { return FieldKind::Player; }
template <> constexpr FieldKind fieldKindOf<std::vector<AudioClip*>>() { return FieldKind::ClipArray; }
template <> constexpr FieldKind fieldKindOf<std::vector<ObjectRef>>() { return FieldKind::ObjectArray; }
template <> constexpr FieldKind fieldKindOf<std::vector<std::string>>() { return FieldKind::StringArray; }
template <> constexpr FieldKind fieldKindOf<std::vector<int>>() { return FieldKind::IntArray; }
template <> constexpr FieldKind fieldKindOf<std::vector<float>>() { return FieldKind::FloatArray; }
template <> constexpr FieldKind fieldKindOf<Vec2>() { return FieldKind::Vec2; }
template <> constexpr FieldKind fieldKindOf<Vec3>() { return FieldKind::Vec3; }
template <> constexpr FieldKind fieldKindOf<std::vector<Vec3>>() { return FieldKind::Vec3Array; }
template <> constexpr FieldKind fieldKindOf<Color>() { return FieldKind::Color; }
template <> constexpr FieldKind fieldKindOf<Template*>() { return FieldKind::Template; }

struct FieldDesc {
  std::string name;
  FieldKind kind;
  // Instance fields take the script; statics ignore it.
  std::function<void*(Script*)> address;
  bool isStatic = false;
  bool sceneSet = true;  // false: computed at run time, dumped but not bound
  // Children (paths) the referenced object or template must have: checked at
  // load, so a broken scene fails there and not at the first touch.
  std::vector<std::string> requiredChildren;
  // Of those, the ones that must carry a collider (a hook, a catcher).
  std::vector<std::string> requiredColliders;
  // The script the referenced object must carry: a companion script's game,
  // which the scene must then name.
  std::string requiredScript;
};

// What a button, a delayed call or the headless runner passes to a method.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };

struct MethodDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Script&, const MethodArg&)> call;
};

struct RoutineDesc {
  std::string name;
  std::function<Routine(Script&, float)> start;
};

struct ScriptType {
  std::string name;
  std::function<std::unique_ptr<Script>()> create;
  std::vector<FieldDesc> fields;  // declared order
  std::map<std::string, MethodDesc> methods;
  std::map<std::string, RoutineDesc> routines;
  // The class has fixed-step work of its own: its scene never waits idle.
  bool fixedUpdate = false;
  const FieldDesc* field(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

// Parses a method argument written as text (scene files, the headless runner).
bool parseMethodArg(ArgKind kind, const std::string& text, MethodArg& out);

class ScriptRegistry {
 public:
  static ScriptRegistry& instance();
  const ScriptType* find(const std::string& name) const;
  std::vector<const ScriptType*> all() const;
  ScriptType& add(ScriptType t);

 private:
  std::map<std::string, std::unique_ptr<ScriptType>> types_;
};

// Fluent registration, run once per class from a static initialiser:
//   static const bool reg = ScriptClass<MainMenu>("MainMenu")
//       .field("btnEs", &MainMenu::btnEs).method("loadGame", &MainMenu::loadGame);
template <class C> class ScriptClass {
 public:
  explicit ScriptClass(std::string name) {
    ScriptType t;
    t.name = std::move(name);
    t.create = [] { return std::unique_ptr<Script>(new C()); };
    t.fixedUpdate = !std::is_same_v<decltype(&C::fixedUpdate), void (Script::*)()>;
    type_ = &ScriptRegistry::instance().add(std::move(t));
  }
  template <class T> ScriptClass& field(const std::string& n, T C::*m) {
    FieldDesc f;
    f.name = n;
    f.kind = fieldKindOf<T>();
    f.address = [m](Script* s) -> void* { return &(static_cast<C*>(s)->*m); };
    type_->fields.push_back(std::move(f));
    return *this;
  }
  // A field the code computes (found at start-up, not set by the scene).
  template <class T> ScriptClass& runtimeField(const std::string& n, T C::*m) {
    field(n, m);
    type_->fields.back().sceneSet = false;
    return *this;
  }
  template <class T> ScriptClass& staticField(const std::string& n, T* p) {
    FieldDesc f;
    f.name = n;
    f.kind = fieldKindOf<T>();
    f.address = [p](Script*) -> void* { return p; };
    f.isStatic = true;
    f.sceneSet = false;
    type_->fields.push_back(std::move(f));
    return *this;
  }
  // The last declared field must reference an object or template with these children.
  ScriptClass& needsChildren(std::vector<std::string> childPaths) {
    type_->fields.back().requiredChildren = std::move(childPaths);
    return *this;
  }
  ScriptClass& method(const std::string& n, void (C::*m)()) {
    type_->methods[n] = {n, ArgKind::None, [m](Script& s, const MethodArg&) { (static_cast<C&>(s).*m)(); }};
    return *this;
  }
  ScriptClass& method(const std::string& n, void (C::*m)(int)) {
    type_->methods[n] = {n, ArgKind::Int, [m](Script& s, const MethodArg& a) {
                           (static_cast<C&>(s).*m)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                         }};
    return *this;
  }
  ScriptClass& method(const std::string& n, void (C::*m)(float)) {
    type_->methods[n] = {n, ArgKind::Float, [m](Script& s, const MethodArg& a) {
                           (static_cast<C&>(s).*m)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.f);
                         }};
    return *this;
  }
  ScriptClass& method(const std::string& n, void (C::*m)(bool)) {
    type_->methods[n] = {n, ArgKind::Bool, [m](Script& s, const MethodArg& a) {
                           (static_cast<C&>(s).*m)(std::holds_alternative<bool>(a) && std::get<bool>(a));
                         }};
    return *this;
  }
  ScriptClass& method(const std::string& n, void (C::*m)(std::string)) {
    type_->methods[n] = {
        n, ArgKind::String, [m](Script& s, const MethodArg& a) {
          (static_cast<C&>(s).*m)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
        }};
    return *this;
  }
  ScriptClass& routine(const std::string& n, Routine (C::*m)(float)) {
    type_->routines[n] = {n, [m](Script& s, float t) { return (static_cast<C&>(s).*m)(t); }};
    return *this;
  }
  // ...and these of its children must carry a collider.
  ScriptClass& needsColliders(std::vector<std::string> childPaths) {
    auto& f = type_->fields.back();
    for (auto& c : childPaths) f.requiredChildren.push_back(c);
    f.requiredColliders = std::move(childPaths);
    return *this;
  }
  // The last declared field must be set, to an object carrying this script.
  ScriptClass& needsScript(std::string typeName) {
    type_->fields.back().requiredScript = std::move(typeName);
    return *this;
  }
  operator bool() const { return true; }

 private:
  ScriptType* type_;
};

}  // namespace pw
