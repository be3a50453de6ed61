// Script fields and button bindings, made once every object of the scene (or
// of a new template copy) exists, so paths can point anywhere in it.
#include "engine/audio/audio.h"
#include "engine/scene/builder.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"

namespace pw {

namespace {

// Neither helper checks its input: bindField must have tested the shape and the number types
// first.
Vec2 vec2(const json& j) { return {j[0].get<float>(), j[1].get<float>()}; }
// A missing third number becomes z = 0, so [4, 5] reads as (4, 5, 0).
Vec3 vec3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.f}; }

}  // namespace

// Looks for a path in the context first, then from the scene root. A template copy holding a child
// "Gun" therefore gets its own "Gun" even when the scene has another. Without a context only the
// scene is searched.
SceneObject* Builder::resolve(const std::string& path, SceneObject* context, const Site& site, const KeyPath& at) {
  if (context) {
    // Inside a template instance, names resolve within it first.
    if (path == context->name()) return context;
    if (SceneObject* o = context->find(path)) return o;
  }
  if (SceneObject* o = sceneRoot.find(path)) return o;
  // No return follows, so this function relies on fail() not coming back; the checks in bindField
  // lean on the same thing before they read a value.
  site.fail(at, "no object at \"" + path + "\"");
}

// Checks either a live object or a template that is still only data. When o is set it is searched
// and p is ignored; pass a null o to have the template's definition searched instead.
void Builder::checkChildren(const PendingField& pf, SceneObject* o, const Template* p) {
  for (const std::string& child : pf.field->requiredChildren) {
    bool found = o ? o->find(child) != nullptr : p && templateHas(*p, child);
    if (!found)
      pf.site->fail(pf.at, "field \"" + pf.field->name +
                               "\": " + (o ? "\"" + o->path() + "\"" : "template \"" + p->name + "\"") +
                               " has no child \"" + child + "\"");
  }
  for (const std::string& child : pf.field->requiredColliders) {
    SceneObject* c = o ? o->find(child) : nullptr;
    // The conditional binds last: a live object needs the child to exist and to carry a collider,
    // while a template is asked for both in one query.
    bool found = o ? c && c->collider : p && templateHas(*p, child, "collider");
    if (!found)
      pf.site->fail(pf.at, "field \"" + pf.field->name + "\": " +
                               (o ? "\"" + c->path() + "\"" : "template \"" + p->name + "\" child \"" + child + "\"") +
                               " has no collider");
  }
}

// With no required script everything passes, null included. Once a script is required, a null
// object fails too, so such a field cannot be left empty.
void Builder::checkScript(const PendingField& pf, SceneObject* o) {
  const std::string& type = pf.field->requiredScript;
  if (type.empty() || (o && o->script(type))) return;
  pf.site->fail(pf.at, "field \"" + pf.field->name + "\": " +
                           (o ? "\"" + o->path() + "\" has no script " + type : "needs the object with " + type));
}

// Writes through an untyped address, so the cast in each case must match the C++ type of the
// member that the field's kind stands for. A new kind needs its own case here, with the value
// checked before it is read.
void Builder::bindField(PendingField& pf) {
  const FieldDesc& f = *pf.field;
  void* addr = f.address(pf.script);
  const json& v = *pf.value;
  const std::string& key = f.name;
  auto fail = [&](const std::string& what) { pf.site->fail(pf.at, what); };
  auto need = [&](bool ok, const char* what) {
    if (!ok) fail("field \"" + key + "\" needs " + what);
  };
  // Null gives no object, and "." gives the object that carries the script, which inside a
  // template may be a child rather than the template's root. Other paths go through resolve().
  auto object = [&](const json& p) -> SceneObject* {
    if (p.is_null()) return nullptr;
    need(p.is_string(), "an object path");
    if (p.get<std::string>() == ".") return &pf.script->gameObject();
    return resolve(p.get<std::string>(), pf.context, *pf.site, pf.at);
  };
  // An empty list passes, since there is no element to refuse; fixed-size kinds test the size as
  // well. With integers set, 1.0 is refused because JSON holds it as a float.
  auto numbers = [&](bool integers) {
    return v.is_array() && std::all_of(v.begin(), v.end(),
                                       [&](const json& e) { return integers ? e.is_number_integer() : e.is_number(); });
  };
  switch (f.kind) {
    case FieldKind::Int:
      need(v.is_number_integer(), "an integer");
      *static_cast<int*>(addr) = v.get<int>();
      break;
    case FieldKind::Float:
      // Whole numbers pass as well, so 2 is as good as 2.0 here.
      need(v.is_number(), "a number");
      *static_cast<float*>(addr) = v.get<float>();
      break;
    case FieldKind::Bool:
      need(v.is_boolean(), "true or false");
      *static_cast<bool*>(addr) = v.get<bool>();
      break;
    case FieldKind::U8:
      // The type is tested before get<int>(), which throws on a string, and the range before the
      // narrowing cast, which would turn 256 into 0.
      need(v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 255, "an integer 0..255");
      *static_cast<unsigned char*>(addr) = static_cast<unsigned char>(v.get<int>());
      break;
    case FieldKind::String:
      need(v.is_string(), "a string");
      *static_cast<std::string*>(addr) = v.get<std::string>();
      break;
    case FieldKind::Object: {
      SceneObject* o = object(v);
      if (o) checkChildren(pf, o, nullptr);
      // Runs for null too, unlike the child check, because a required script also makes the object
      // itself required.
      checkScript(pf, o);
      *static_cast<ObjectRef*>(addr) = ObjectRef(o);
      break;
    }
    case FieldKind::Image: {
      SceneObject* o = object(v);
      // A null path is accepted and leaves an empty reference; only an object that was found must
      // have an image.
      if (o && !o->image) fail("\"" + o->path() + "\" has no image");
      *static_cast<ImageRef*>(addr) = ImageRef(o);
      break;
    }
    case FieldKind::Text: {
      SceneObject* o = object(v);
      if (o && !o->text) fail("\"" + o->path() + "\" has no text");
      *static_cast<TextRef*>(addr) = TextRef(o);
      break;
    }
    case FieldKind::Clip:
      need(v.is_string(), "a sound path");
      *static_cast<AudioClip**>(addr) = audio().load(v.get<std::string>());
      break;
    case FieldKind::Player: {
      SceneObject* o = object(v);
      if (o) o->audioPlayer();
      *static_cast<PlayerRef*>(addr) = PlayerRef(o);
      break;
    }
    case FieldKind::ClipArray: {
      need(v.is_array(), "a list of sound paths");
      auto& out = *static_cast<std::vector<AudioClip*>*>(addr);
      // Replaces whatever list the script's own defaults had put there, rather than adding to it.
      out.clear();
      for (auto& e : v) {
        // null keeps a place in a list indexed by number that has no sound there
        need(e.is_string() || e.is_null(), "a list of sound paths (or null)");
        out.push_back(e.is_null() ? nullptr : audio().load(e.get<std::string>()));
      }
      break;
    }
    case FieldKind::ObjectArray: {
      need(v.is_array(), "a list of object paths");
      auto& out = *static_cast<std::vector<ObjectRef>*>(addr);
      out.clear();
      for (auto& e : v) {
        SceneObject* o = object(e);
        if (o) checkChildren(pf, o, nullptr);
        // Null entries are kept as empty references, so later entries hold their index.
        out.push_back(ObjectRef(o));
      }
      break;
    }
    case FieldKind::StringArray:
      need(v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); }),
           "a list of strings");
      *static_cast<std::vector<std::string>*>(addr) = v.get<std::vector<std::string>>();
      break;
    case FieldKind::IntArray:
      need(numbers(true), "a list of integers");
      *static_cast<std::vector<int>*>(addr) = v.get<std::vector<int>>();
      break;
    case FieldKind::FloatArray:
      need(numbers(false), "a list of numbers");
      *static_cast<std::vector<float>*>(addr) = v.get<std::vector<float>>();
      break;
    case FieldKind::Vec2:
      need(numbers(false) && v.size() == 2, "[x, y]");
      *static_cast<Vec2*>(addr) = vec2(v);
      break;
    case FieldKind::Vec3:
      // Two numbers are enough; vec3() fills in z.
      need(numbers(false) && v.size() >= 2 && v.size() <= 3, "[x, y, z]");
      *static_cast<Vec3*>(addr) = vec3(v);
      break;
    case FieldKind::Vec3Array: {
      // The whole list is checked before the old one is cleared, so a bad entry leaves the field
      // as it was.
      need(v.is_array() && std::all_of(v.begin(), v.end(),
                                       [](const json& e) {
                                         return e.is_array() && e.size() >= 2 && e.size() <= 3 &&
                                                std::all_of(e.begin(), e.end(),
                                                            [](const json& n) { return n.is_number(); });
                                       }),
           "a list of [x, y, z]");
      auto& out = *static_cast<std::vector<Vec3>*>(addr);
      out.clear();
      for (auto& e : v) out.push_back(vec3(e));
      break;
    }
    case FieldKind::Color: need(parseColor(v, *static_cast<Color*>(addr)), "a colour"); break;
    case FieldKind::Template: {
      need(v.is_string(), "a template name");
      // The field keeps this pointer and not a copy, so the template must outlive the script that
      // holds it.
      const Template* p = data.findTemplate(v.get<std::string>());
      if (!p) fail("unknown template \"" + v.get<std::string>() + "\"");
      // Nothing is built yet, so the required children are looked up in the template's data; a
      // mistake shows at binding rather than at the first copy.
      checkChildren(pf, nullptr, p);
      *static_cast<const Template**>(addr) = p;
      break;
    }
  }
}

// Turns a button's JSON into a direct call target: the object, one of its scripts, a method and a
// parsed argument.
void Builder::bindButton(PendingBinding& pb) {
  const json& d = *pb.def;
  Binding b;
  std::string target = d.value("target", "");
  // "." is the template's root inside a template, else the button itself.
  SceneObject* t = target.empty()  ? pb.owner
                   : target == "." ? (pb.context ? pb.context : pb.owner)
                                   : resolve(target, pb.context, *pb.site, pb.at / "target");
  b.target = ObjectRef(t);
  std::string method = d["method"].get<std::string>();
  std::string type = d.value("script", "");
  // The first script that has the method wins. If scripts A and B both have "Open", A is bound
  // when it comes first, unless "script" names B.
  for (auto& s : t->scripts()) {
    if (!type.empty() && s->type().name != type) continue;
    auto it = s->type().methods.find(method);
    if (it == s->type().methods.end()) continue;
    // Borrowed from the target object, which keeps ownership of the script.
    b.script = s.get();
    b.method = &it->second;
    break;
  }
  if (!b.method) pb.site->fail(pb.at / "method", "no script on \"" + t->path() + "\" has a method \"" + method + "\"");
  if (d.contains("arg")) {
    const json& a = d["arg"];
    // Strings are taken bare and other values as their JSON text, so 3 and "3" reach the parser
    // alike.
    std::string text = a.is_string() ? a.get<std::string>() : a.dump();
    if (!parseMethodArg(b.method->arg, text, b.arg))
      pb.site->fail(pb.at / "arg", "method \"" + method + "\" cannot take " + text);
  } else if (b.method->arg != ArgKind::None) {
    // With no "arg" given, a method that takes one still gets a parsed value, made from "0" for
    // kinds other than String.
    parseMethodArg(b.method->arg, b.method->arg == ArgKind::String ? "" : "0", b.arg);
  }
  // Added last, so a binding that failed above never reaches the button's list.
  pb.list->push_back(std::move(b));
}

// Call once the objects are in place. Fields are bound before buttons, so a bad field is reported
// ahead of a bad binding.
void Builder::finish() {
  for (auto& f : fields) bindField(f);
  for (auto& b : bindings) bindButton(b);
}

}  // namespace pw
