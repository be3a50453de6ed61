// Inside the scene loader: where each definition is written, the key reader
// every component parses with, and the builder that turns definitions into
// objects. Only engine/scene/*.cpp include this.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/scene.h"
#include "pollywick/json_file.h"
#include "pollywick/math.h"

namespace pw {

class SceneObject;
class Script;
struct FieldDesc;
struct Binding;

using nlohmann::json;

struct Failure {
  std::string message;
};

// A path below an object's definition: keys, array indices, and script
// entries found by their type (instances merge scripts by type, not index).
struct Step {
  std::string_view key;
  int index = -1;
  bool scriptType = false;
};

struct KeyPath {
  std::array<Step, 10> steps{};
  int n = 0;
  KeyPath operator/(std::string_view key) const { return with({key, -1, false}); }
  KeyPath operator/(int index) const { return with({{}, index, false}); }
  KeyPath script(std::string_view type) const { return with({type, -1, true}); }

 private:
  KeyPath with(Step s) const {
    KeyPath p = *this;
    if (p.n < static_cast<int>(p.steps.size())) p.steps[static_cast<size_t>(p.n++)] = s;
    return p;
  }
};

inline std::string escapePointer(std::string_view key) { return escapeJsonPointer(key); }

// One raw definition of an object as written in a file.
struct Layer {
  const json* def = nullptr;
  const SceneSource* src = nullptr;
  std::string ptr;
  std::string_view implied;   // a template's name, when the definition has none
  bool fromTemplate = false;  // templates are checked once, when the scene loads
};

// An object being built: its definitions, earliest first (a template, what
// an instance sets over it, the overrides that reach it).
struct Site {
  std::vector<Layer> layers;
  std::string name;
  // "file:line" of the latest definition that writes the path.
  std::string where(const KeyPath& p) const;
  [[noreturn]] void fail(const KeyPath& p, const std::string& what) const;
};

// Reads one JSON object of a definition by its table (engine/scene/schema.h):
// each key is read with the kind its table gives it, and finish() fails on a
// key the table lacks or a value of the wrong kind. Without a table (a map of
// names, such as an animator's states) any key goes.
class Reader {
 public:
  Reader(const json& j, const Site& site, KeyPath at, std::span<const KeyRule> table = {});
  const json* take(std::string_view key);
  bool flag(std::string_view key, bool& out);
  bool number(std::string_view key, float& out);
  bool string(std::string_view key, std::string& out);
  bool vec2(std::string_view key, Vec2& out, bool scalar = false);
  bool vec3(std::string_view key, Vec3& out);
  bool color(std::string_view key, Color& out);
  template <class E> bool oneOf(std::string_view key, std::initializer_list<std::pair<const char*, E>> options, E& out);
  // A nested object, read by its own table.
  Reader object(std::string_view key, const json& value, std::span<const KeyRule> table = {}) const;
  [[noreturn]] void fail(std::string_view key, const std::string& what) const { site.fail(at / key, what); }
  [[noreturn]] void failHere(const std::string& what) const { site.fail(at, what); }
  void finish() const;

  const json& j;
  const Site& site;
  KeyPath at;

 private:
  // The value of key, checked against the kind its table declares; a reader
  // asking for a kind its table does not give is the engine's own mistake.
  const json* read(std::string_view key, ValueKind kind);
  std::span<const KeyRule> table_;
  uint64_t asked_ = 0;  // the table's keys this reader asked for, by index
};

template <class E>
bool Reader::oneOf(std::string_view key, std::initializer_list<std::pair<const char*, E>> options, E& out) {
  const json* v = read(key, ValueKind::OneOf);
  if (!v) return false;
  for (auto& [name, value] : options)
    if (v->get_ref<const std::string&>() == name) {
      out = value;
      return true;
    }
  throw Failure{"scene reader: \"" + std::string(key) + "\" has no value for " + v->dump()};
}

// Whether a path segment ("Lily", "Lily#2") names the n-th (0-based) of the
// siblings called name.
bool segmentNames(std::string_view segment, std::string_view name, int n);

// Definitions expanded through their templates, with the overrides still
// to reach their descendants.
struct Override {
  std::string_view path;  // what is left of it below the object it has reached
  std::string_view full;  // as written
  Layer patch;
  std::string_view templateName;
};

struct Expansion {
  std::vector<Layer> layers;
  std::vector<Override> overrides;
  std::string name() const;
};

struct PendingField {
  Script* script;
  const FieldDesc* field;
  const json* value;
  SceneObject* context;
  const Site* site;
  KeyPath at;
};

struct PendingBinding {
  std::vector<Binding>* list;
  const json* def;
  SceneObject* owner;
  SceneObject* context;
  const Site* site;
  KeyPath at;
};

struct Builder {
  const SceneData& data;
  SceneObject& sceneRoot;
  std::vector<PendingField> fields;
  std::vector<PendingBinding> bindings;
  std::deque<Site> sites;   // kept for messages until every binding is made
  std::deque<json> merged;  // definitions made of several layers

  Builder(const SceneData& d, SceneObject& root) : data(d), sceneRoot(root) {}

  // scene_build.cpp: templates, overrides, the object tree and its own keys.
  void expand(const Layer& raw, Expansion& out, int depth = 0);
  std::vector<Expansion> children(const Expansion& ex);
  std::unique_ptr<SceneObject> build(Expansion ex, SceneObject* context, int depth = 0);
  void object(Reader& r, SceneObject& o, SceneObject* context, bool check);
  // Checks a definition where it is written, before it is merged.
  void check(const Layer& l);
  void checkTree(const Layer& l, int depth = 0);
  // With a key, the child found must also set it ("collider").
  bool templateHas(const Template& p, std::string_view path, std::string_view key = {});

  // scene_components.cpp: one reader per component, given the object's reader
  // and the component's value.
  void image(const Reader& r, const json& v, SceneObject& o);
  void text(const Reader& r, const json& v, SceneObject& o);
  void button(const Reader& r, const json& v, SceneObject& o, SceneObject* context, bool check);
  void collider(const Reader& r, const json& v, SceneObject& o);
  void body(const Reader& r, const json& v, SceneObject& o);
  void audioPlayer(const Reader& r, const json& v, SceneObject& o);
  void animator(const Reader& r, const json& v, SceneObject& o, bool check);
  void line(const Reader& r, const json& v, SceneObject& o);
  void particles(const Reader& r, const json& v, SceneObject& o);
  void grid(const Reader& r, const json& v, SceneObject& o);
  void paint(const Reader& r, const json& v, SceneObject& o);
  void focus(const Reader& r, const json& v, SceneObject& o);
  void scripts(const Reader& r, const json& v, SceneObject& o, SceneObject* context, bool check);

  // scene_bind.cpp: fields and buttons, once the whole tree exists.
  SceneObject* resolve(const std::string& path, SceneObject* context, const Site& site, const KeyPath& at);
  void checkChildren(const PendingField& pf, SceneObject* o, const Template* p);
  void checkScript(const PendingField& pf, SceneObject* o);
  void bindField(PendingField& pf);
  void bindButton(PendingBinding& pb);
  void finish();
};

}  // namespace pw
