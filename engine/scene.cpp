/*
 * Turns a scene's JSON into a tree of objects under a given root, and builds single template
 * instances on demand. Loading first gathers the templates, imported ones before the file's own,
 * then makes each object depth first: template expanded, components set, children added. Script
 * fields and button bindings are queued on the way and bound once the new objects hang in the
 * tree, so a path may name an object listed later. Errors travel as exceptions to the public entry
 * points, which take the new objects out again and hand back a message.
 */
#include "engine/scene.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/line.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/paths.h"
#include "engine/physics.h"
#include "engine/script.h"
#include "engine/ui.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace pw {

// Null when no template has the name. Script fields keep the returned pointer, so the SceneData
// must outlive the scripts bound against it.
const Prefab* SceneData::prefab(const std::string& n) const {
  for (auto& p : prefabs)
    if (p->name == n) return p.get();
  return nullptr;
}

namespace {

// Thrown inside this file with a finished message, and turned into the caller's error string by
// load and build.
struct Failure {
  std::string message;
};

// Best-effort line numbers: nlohmann keeps none per value, so find the
// object's name in the text, then the key after it.
struct Source {
  std::string file;
  std::string text;
  int lineOf(size_t pos) const {
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
    return line;
  }
  // Tries the key with one space after the colon, then with none. Text spaced in another way is
  // not found.
  size_t findObject(const std::string& name, size_t from) const {
    for (const char* fmt : {"\"name\": \"", "\"name\":\""}) {
      size_t p = text.find(fmt + name + "\"", from);
      if (p != std::string::npos) return p;
    }
    return std::string::npos;
  }
  std::string where(const std::string& objectName, const std::string& key = {}) const {
    size_t p = findObject(objectName, 0);
    if (p != std::string::npos && !key.empty()) {
      size_t k = text.find("\"" + key + "\"", p);
      if (k != std::string::npos) p = k;
    }
    return file + ":" + std::to_string(p == std::string::npos ? 1 : lineOf(p));
  }
};

// Does not return, so callers can go on as if the checked condition holds.
[[noreturn]] void fail(const Source& src, const std::string& obj, const std::string& key, const std::string& what) {
  throw Failure{src.where(obj, key) + ": " + (obj.empty() ? "" : "object \"" + obj + "\": ") + what};
}

// A single number fills both axes: 2 gives (2, 2). Other types and lists shorter than two give
// def, while a list entry that is not a number throws a json exception for the callers to turn
// into a message.
Vec2 vec2(const json& j, Vec2 def = {}) {
  if (j.is_number()) return {j.get<float>(), j.get<float>()};
  if (!j.is_array() || j.size() < 2) return def;
  return {j[0].get<float>(), j[1].get<float>()};
}

// Two entries are enough and leave z at 0. Unlike vec2, a single number is not spread over the
// axes but gives def.
Vec3 vec3(const json& j, Vec3 def = {}) {
  if (!j.is_array() || j.size() < 2) return def;
  return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.f};
}

// Takes "#rrggbb", "#rrggbbaa" or a list of three or four numbers. On false, out is left as it
// was, so a caller's default survives.
bool parseColor(const json& j, Color& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v = 0;
    std::istringstream in(s.substr(1));
    in >> std::hex >> v;
    if (in.fail()) return false;
    // Six digits get an opaque alpha byte so that both lengths unpack alike: "#ff8000" becomes
    // 0xff8000ff, which is 1, 0.502, 0, 1.
    if (s.size() == 7) v = (v << 8) | 0xff;
    out = {((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f};
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& c : j)
      if (!c.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
    return true;
  }
  return false;
}

// Deep merge of an instance over its template: objects merge, values replace.
void mergeInto(json& base, const json& patch) {
  // Lists other than scripts are replaced whole, so an instance that gives "children" drops those
  // of its template. Changing one child of a template is what "override" is for.
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    // These two keys are instructions to expand, not properties of the object, so they stay out of
    // the result.
    if (it.key() == "template" || it.key() == "override") continue;
    // An instance sets some fields of the template's scripts: merge by type.
    if (it.key() == "scripts" && it->is_array() && base.contains("scripts") && base["scripts"].is_array()) {
      for (auto& ps : *it) {
        // There is no break in the search, so among several scripts of one type the last is the
        // one patched. An entry written as a bare string matches nothing and is appended.
        json* match = nullptr;
        for (auto& bs : base["scripts"])
          if (bs.is_object() && ps.is_object() && bs.value("type", "") == ps.value("type", "")) match = &bs;
        if (match) mergeInto(*match, ps);
        else base["scripts"].push_back(ps);
      }
      continue;
    }
    // Nested objects keep what the patch leaves out: a template image with a picture and a fill,
    // patched with just a new picture, keeps its fill.
    if (it->is_object() && base.contains(it.key()) && base[it.key()].is_object())
      mergeInto(base[it.key()], *it);
    else
      base[it.key()] = *it;
  }
}

// Walks the JSON by child names, as in "panel/title"; an empty path gives def itself. Children are
// read as written: one that is a template instance shows just the children it lists itself, not
// those of its template. The pointer leads into def and lasts until def's lists change.
json* findChildDef(json& def, const std::string& path) {
  json* cur = &def;
  std::string rest = path;
  while (!rest.empty()) {
    // Without a slash, substr up to npos takes all that is left. For "panel/title" the first round
    // takes "panel" and leaves "title"; the second takes "title" and leaves nothing, which ends
    // the loop.
    size_t slash = rest.find('/');
    std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (!cur->contains("children")) return nullptr;
    json* next = nullptr;
    for (auto& c : (*cur)["children"])
      if (c.value("name", "") == part) next = &c;
    if (!next) return nullptr;
    cur = next;
  }
  return cur;
}

// One script field waiting for finish. The value is a copy because the expanded definition it
// comes from is local to build and gone by then.
struct PendingField {
  Script* script;
  const FieldDesc* field;
  json value;
  SceneObject* context;
  std::string objName;
};

// One button binding waiting for finish. The list points into the object's Button, which must
// therefore stay in place until then.
struct PendingBinding {
  std::vector<Binding>* list;
  json def;
  SceneObject* owner;
  SceneObject* context;
  std::string objName;
};

// Serves one load or one instance: build makes objects and fills the two queues, the caller puts
// the objects under sceneRoot, and finish binds the queues. Calling finish before that would leave
// paths through sceneRoot without a match.
struct Builder {
  const Source& src;
  const SceneData& data;
  SceneObject& sceneRoot;
  std::vector<PendingField> fields;
  std::vector<PendingBinding> bindings;
  // Makes the first object built the context for paths even when its definition names no template.
  // build clears it there, so the children take that context over instead of starting their own.
  bool startsPrefab = false;

  // Returns a plain definition without a template, working from the innermost base outwards. The
  // templates in data stay unchanged, since the merging is done on copies.
  json expand(const json& def, const std::string& objName, int depth = 0) {
    if (!def.is_object()) fail(src, objName, "", "expected an object");
    if (!def.contains("template")) return def;
    // Stops a template that leads back to itself through its chain of bases.
    if (depth > 8) fail(src, objName, "template", "templates nest too deep");
    std::string t = def["template"].get<std::string>();
    const Prefab* p = data.prefab(t);
    if (!p) fail(src, objName, "template", "unknown template \"" + t + "\"");
    json base = expand(p->def, objName, depth + 1);
    // The order decides who wins: the instance's own keys go over the base, then overrides go over
    // the children that result, including any the instance has put in place of the template's.
    mergeInto(base, def);
    if (def.contains("override")) {
      for (auto it = def["override"].begin(); it != def["override"].end(); ++it) {
        json* child = findChildDef(base, it.key());
        if (!child) fail(src, objName, "override", "template \"" + t + "\" has no child \"" + it.key() + "\"");
        mergeInto(*child, *it);
      }
    }
    return base;
  }

  std::unique_ptr<SceneObject> build(const json& raw, SceneObject* context, int depth = 0) {
    // expand counts its depth afresh for each object, so this limit is what ends a template that
    // holds an instance of itself among its children.
    if (depth > 64) fail(src, "", "", "objects nest too deep");
    std::string name = raw.is_object() ? raw.value("name", "") : "";
    json def = expand(raw, name);
    // Read again after expansion, as the template may supply the name. The earlier one serves for
    // error messages during expansion.
    name = def.value("name", "");
    if (name.empty()) fail(src, "", "", "an object has no \"name\"");
    auto obj = std::make_unique<SceneObject>(name);
    // A template's paths are written from its own root.
    if (raw.contains("template") || startsPrefab) context = obj.get();
    startsPrefab = false;
    // The json library throws without knowing the object, so its error is caught here, where the
    // name can still be put to a line.
    try {
      component(def, *obj, context);
    } catch (const json::exception& e) {
      fail(src, name, "", std::string("bad value: ") + e.what());
    }
    if (def.contains("children")) {
      if (!def["children"].is_array()) fail(src, name, "children", "\"children\" must be a list");
      // context is passed by value, so a child that is a template instance changes it for its own
      // subtree and not for its siblings.
      for (auto& c : def["children"]) obj->addChild(build(c, context, depth + 1));
    }
    obj->setActive(def.value("active", true));
    return obj;
  }

  void component(const json& def, SceneObject& o, SceneObject* context) {
    const std::string& name = o.name();
    // Comes before "pivot", so a pivot written in the file wins over the canvas one.
    if (def.value("canvas", false)) {
      o.isCanvas = true;
      o.setPivot({0, 0});
    }
    if (def.contains("pivot")) o.setPivot(vec2(def["pivot"], {0.5f, 0.5f}));
    if (def.contains("size")) o.setSize(vec2(def["size"]));
    if (def.contains("pos")) o.setLocalPosition(vec3(def["pos"]));
    if (def.contains("scale")) {
      Vec2 s = vec2(def["scale"], {1, 1});
      o.setLocalScale({s.x, s.y, 1});
    }
    if (def.contains("rot")) o.setLocalRotation(def["rot"].get<float>());
    // Any of these four keys gives the object a layout; anchorMax or inset alone does not. Later
    // lines win: anchorMin and anchorMax replace what anchor or stretch set, and size replaces the
    // delta made from the inset.
    if (def.contains("anchor") || def.contains("anchorMin") || def.contains("stretch") || def.contains("offset")) {
      RectLayout l;
      if (def.contains("anchor")) l.anchorMin = l.anchorMax = vec2(def["anchor"], {0.5f, 0.5f});
      if (def.value("stretch", false)) {
        l.anchorMin = {0, 0};
        l.anchorMax = {1, 1};
        // The inset counts on two opposite sides, so 10 gives a size delta of -20 on both axes.
        float inset = def.value("inset", 0.f);
        l.sizeDelta = {-2 * inset, -2 * inset};
      }
      if (def.contains("anchorMin")) l.anchorMin = vec2(def["anchorMin"]);
      if (def.contains("anchorMax")) l.anchorMax = vec2(def["anchorMax"]);
      if (def.contains("offset")) l.anchoredPosition = vec2(def["offset"]);
      if (def.contains("size")) l.sizeDelta = vec2(def["size"]);
      o.setLayout(l);
    }
    if (def.contains("image")) image(def["image"], o);
    if (def.contains("text")) {
      const json& t = def["text"];
      o.text = std::make_unique<Text>();
      Text& x = *o.text;
      // A bare string sets the words and leaves the rest at Text's own defaults. The object form
      // below sets alignment, outline and wrap even when the file leaves them out.
      if (t.is_string()) {
        x.text = t.get<std::string>();
      } else {
        x.text = t.value("text", "");
        x.fontSize = t.value("size", x.fontSize);
        if (t.contains("color") && !parseColor(t["color"], x.color)) fail(src, name, "color", "bad colour");
        std::string a = t.value("align", "center");
        // An alignment other than left or right ends as centred, without an error.
        x.align = a == "left" ? TextAlign::Left : a == "right" ? TextAlign::Right : TextAlign::Center;
        x.outline = t.value("outline", 0.f);
        if (t.contains("outlineColor") && !parseColor(t["outlineColor"], x.outlineColor))
          fail(src, name, "outlineColor", "bad colour");
        x.wrap = t.value("wrap", true);
      }
    }
    if (def.contains("button")) {
      const json& b = def["button"];
      o.button = std::make_unique<Button>();
      o.button->pressScale = b.value("pressScale", o.button->pressScale);
      o.button->interactable = b.value("interactable", true);
      // Accepts one binding or a list of them and just queues them, because a target may not be
      // built yet.
      auto take = [&](const char* key, std::vector<Binding>& list) {
        if (!b.contains(key)) return;
        const json& arr = b[key];
        for (auto& e : arr.is_array() ? arr : json::array({arr})) bindings.push_back({&list, e, &o, context, name});
      };
      take("onClick", o.button->onClick);
      take("onDown", o.button->onPointerDown);
      take("onUp", o.button->onPointerUp);
    }
    if (def.contains("collider")) {
      const json& c = def["collider"];
      o.collider = std::make_unique<Collider>();
      Collider& k = *o.collider;
      std::string shape = c.value("shape", "box");
      // Checked by name first, so that falling through to Box below can mean nothing but "box".
      if (shape != "box" && shape != "circle" && shape != "capsule") fail(src, name, "shape", "unknown collider shape");
      k.shape = shape == "circle" ? ColliderShape::Circle : shape == "capsule" ? ColliderShape::Capsule : ColliderShape::Box;
      // The fallback needs the object's size, which is why "size" is applied further up.
      k.size = c.contains("size") ? vec2(c["size"]) : o.size();
      // Half the shorter side when not given: a size of 40 by 100 makes a radius of 20.
      k.radius = c.value("radius", std::min(k.size.x, k.size.y) / 2);
      k.offset = vec2(c.value("offset", json::array({0, 0})));
      k.isTrigger = c.value("trigger", false);
      k.enabled = c.value("enabled", true);
    }
    if (def.contains("body")) {
      const json& b = def["body"];
      o.body = std::make_unique<Rigidbody>();
      o.body->mass = b.value("mass", 1.f);
      o.body->gravityScale = b.value("gravityScale", 1.f);
      o.body->kinematic = b.value("kinematic", false);
      o.body->freezeRotation = b.value("freezeRotation", true);
    }
    if (def.contains("audio")) {
      o.audio = std::make_unique<AudioPlayer>();
      // Any value of "audio" creates the player; a volume is read just from the object form.
      if (def["audio"].is_object()) o.audio->volume = def["audio"].value("volume", 1.f);
    }
    if (def.contains("animator")) animator(def["animator"], o);
    if (def.contains("line")) {
      const json& l = def["line"];
      o.line = std::make_unique<LineDrawer>();
      o.line->width = l.value("width", o.line->width);
      o.line->loop = l.value("loop", false);
      if (l.contains("color") && !parseColor(l["color"], o.line->color)) fail(src, name, "color", "bad colour");
      if (l.contains("points"))
        for (auto& p : l["points"]) o.line->points.push_back(vec3(p));
    }
    if (def.contains("particles")) {
      const json& p = def["particles"];
      o.particles = std::make_unique<ParticleOverlay>();
      ParticleOverlay& po = *o.particles;
      po.rate = p.value("rate", po.rate);
      po.lifetime = p.value("lifetime", po.lifetime);
      po.gravity = p.value("gravity", po.gravity);
      po.sizeMin = p.value("sizeMin", po.sizeMin);
      po.sizeMax = p.value("sizeMax", po.sizeMax);
      po.emitFromTop = p.value("fromTop", true);
      if (p.contains("speedMin")) po.speedMin = vec2(p["speedMin"]);
      if (p.contains("speedMax")) po.speedMax = vec2(p["speedMax"]);
      if (p.contains("pictures")) po.pictures = p["pictures"].get<std::vector<std::string>>();
      if (p.contains("colors")) {
        // Colours from the file replace the default ones rather than adding to them.
        po.colors.clear();
        for (auto& c : p["colors"]) {
          Color k;
          if (!parseColor(c, k)) fail(src, name, "colors", "bad colour");
          po.colors.push_back(k);
        }
      }
    }
    if (def.contains("scripts")) {
      for (auto& s : def["scripts"]) {
        // A script is either a bare type name or an object with "type" and perhaps "fields".
        std::string type = s.is_string() ? s.get<std::string>() : s.value("type", "");
        const ScriptType* st = ScriptRegistry::instance().find(type);
        if (!st) fail(src, name, "scripts", "unknown script \"" + type + "\"");
        std::unique_ptr<Script> script = st->create();
        ScriptRegistry::attach(*script, o, *st);
        // The object owns the script from here on; the plain pointer is kept for the queued
        // fields, which finish binds while the object still lives.
        Script* raw = o.addScript(std::move(script));
        if (s.is_object() && s.contains("fields")) {
          for (auto it = s["fields"].begin(); it != s["fields"].end(); ++it) {
            // Names are checked now and values later, since a value may be a path to an object not
            // built yet. Static fields are refused like unknown ones.
            const FieldDesc* fd = st->field(it.key());
            if (!fd || fd->isStatic)
              fail(src, name, it.key(), "script " + type + " has no field \"" + it.key() + "\"");
            fields.push_back({raw, fd, *it, context, name});
          }
        }
      }
    }
  }

  // A bare string names the picture and leaves the other settings at Image's defaults.
  void image(const json& j, SceneObject& o) {
    const std::string& name = o.name();
    o.image = std::make_unique<Image>();
    Image& im = *o.image;
    if (j.is_string()) {
      im.picture = j.get<std::string>();
      return;
    }
    im.picture = j.value("picture", "");
    if (j.contains("color") && !parseColor(j["color"], im.color)) fail(src, name, "color", "bad colour");
    std::string shape = j.value("shape", "picture");
    im.shape = shape == "roundrect" ? Shape::RoundRect : shape == "circle" ? Shape::Circle : Shape::Picture;
    // An unknown shape has fallen through to Picture above, so comparing the text tells it from a
    // real "picture": "hexagon" fails here.
    if (im.shape == Shape::Picture && shape != "picture") fail(src, name, "shape", "unknown shape \"" + shape + "\"");
    im.cornerRadius = j.value("radius", 0.f);
    // Unlike shapes, an unknown fit or fill raises no error: fit falls back to contain, fill to
    // none.
    std::string fit = j.value("fit", "contain");
    im.fit = fit == "stretch" ? Fit::Stretch : fit == "cover" ? Fit::Cover : Fit::Contain;
    std::string fill = j.value("fill", "none");
    im.fillMethod = fill == "horizontal" ? FillMethod::Horizontal
                    : fill == "vertical" ? FillMethod::Vertical
                    : fill == "radial"   ? FillMethod::Radial360
                                         : FillMethod::None;
    im.fillAmount = j.value("fillAmount", 1.f);
    im.fillClockwise = j.value("clockwise", true);
    im.raycastTarget = j.value("raycast", true);
    if (j.contains("shadow")) im.shadowOffset = vec2(j["shadow"]);
    if (j.contains("shadowColor") && !parseColor(j["shadowColor"], im.shadowColor))
      fail(src, name, "shadowColor", "bad colour");
    im.tiled = j.value("tiled", false);
    if (j.contains("tiling")) im.tiling = vec2(j["tiling"], {1, 1});
    if (j.contains("offset")) im.textureOffset = vec2(j["offset"]);
  }

  void animator(const json& j, SceneObject& o) {
    o.animator = std::make_unique<Animator>();
    Animator& a = *o.animator;
    a.defaultState = j.value("default", "");
    a.enabled = j.value("enabled", true);
    static const std::map<std::string, AnimTrack::Prop> props = {
        {"scaleX", AnimTrack::Prop::ScaleX}, {"scaleY", AnimTrack::Prop::ScaleY}, {"rotation", AnimTrack::Prop::Rotation},
        {"alpha", AnimTrack::Prop::Alpha},   {"offsetX", AnimTrack::Prop::OffsetX}, {"offsetY", AnimTrack::Prop::OffsetY}};
    // Stands in for a missing "states" or "tracks", so the loops simply run zero times. Being a
    // named object, it lets the references below bind without a copy.
    static const json none = json::object();
    const json& states = j.contains("states") ? j["states"] : none;
    for (auto it = states.begin(); it != states.end(); ++it) {
      AnimState s;
      s.name = it.key();
      s.duration = it->value("duration", 0.f);
      s.loop = it->value("loop", false);
      s.next = it->value("next", "");
      const json& tracks = it->contains("tracks") ? (*it)["tracks"] : none;
      for (auto t = tracks.begin(); t != tracks.end(); ++t) {
        auto p = props.find(t.key());
        if (p == props.end()) fail(src, o.name(), t.key(), "unknown animation track \"" + t.key() + "\"");
        AnimTrack tr{p->second, {}};
        // A key is a list whose first two entries are numbers; in "pictures" below the second is a
        // picture name instead.
        for (auto& k : *t) tr.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
        s.tracks.push_back(std::move(tr));
      }
      if (it->contains("pictures"))
        for (auto& k : (*it)["pictures"]) s.pictures.emplace_back(k[0].get<float>(), k[1].get<std::string>());
      a.states[s.name] = std::move(s);
    }
    // Can be checked only once all states are read. An empty default is allowed.
    if (!a.defaultState.empty() && !a.states.count(a.defaultState))
      fail(src, o.name(), "default", "animator has no state \"" + a.defaultState + "\"");
  }

  // Gives an object or throws; it does not return null. Callers deal with null and "." values
  // before they get here.
  SceneObject* resolve(const std::string& path, SceneObject* context, const std::string& objName,
                       const std::string& key) {
    if (context) {
      // Inside a template instance, names resolve within it first.
      if (path == context->name()) return context;
      if (SceneObject* o = context->find(path)) return o;
    }
    // Reached from inside a template instance too, so its parts can point at scene objects, but a
    // match within the instance hides one outside.
    if (SceneObject* o = sceneRoot.find(path)) return o;
    fail(src, objName, key, "no object at \"" + path + "\"");
  }

  // Checks that the target has the children the field requires. Exactly one of o and p must be
  // given, since the message names the template whenever o is null; callers skip the check for a
  // null object.
  void checkChildren(const PendingField& pf, SceneObject* o, const Prefab* p) {
    if (pf.field->requiredChildren.empty()) return;
    // A template is checked on its expanded definition, so nothing has to be built for it.
    json def = p ? expand(p->def, pf.objName) : json();
    for (const std::string& child : pf.field->requiredChildren) {
      bool found = false;
      if (o) found = o->find(child) != nullptr;
      if (p) found = findChildDef(def, child) != nullptr;
      if (!found)
        fail(src, pf.objName, pf.field->name,
             "field \"" + pf.field->name + "\": " + (o ? "\"" + o->path() + "\"" : "template \"" + p->name + "\"") +
                 " has no child \"" + child + "\"");
    }
  }

  // Writes one queued value into its script. The address has no type, so the field's kind alone
  // picks the cast and must agree with the member's real type.
  void bindField(PendingField& pf) {
    const FieldDesc& f = *pf.field;
    void* addr = f.address(pf.script);
    const json& v = pf.value;
    const std::string& key = f.name;
    // Throws when ok is false, so the cast and write after it run on checked values.
    auto need = [&](bool ok, const char* what) {
      if (!ok) fail(src, pf.objName, key, "field \"" + key + "\" needs " + what);
    };
    // Null gives an empty reference, and "." is the script's own object. In a button binding "."
    // means the template's root instead.
    auto object = [&](const json& p) -> SceneObject* {
      if (p.is_null()) return nullptr;
      need(p.is_string(), "an object path");
      if (p.get<std::string>() == ".") return &pf.script->gameObject();
      return resolve(p.get<std::string>(), pf.context, pf.objName, key);
    };
    switch (f.kind) {
      case FieldKind::Int: need(v.is_number_integer(), "an integer"); *static_cast<int*>(addr) = v.get<int>(); break;
      case FieldKind::Float: need(v.is_number(), "a number"); *static_cast<float*>(addr) = v.get<float>(); break;
      case FieldKind::Bool: need(v.is_boolean(), "true or false"); *static_cast<bool*>(addr) = v.get<bool>(); break;
      case FieldKind::U8:
        // The range is checked before narrowing, as 256 would wrap to 0.
        need(v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 255, "an integer 0..255");
        *static_cast<unsigned char*>(addr) = static_cast<unsigned char>(v.get<int>());
        break;
      case FieldKind::String: need(v.is_string(), "a string"); *static_cast<std::string*>(addr) = v.get<std::string>(); break;
      case FieldKind::Object: {
        SceneObject* o = object(v);
        if (o) checkChildren(pf, o, nullptr);
        *static_cast<ObjectRef*>(addr) = ObjectRef(o);
        break;
      }
      case FieldKind::Image: {
        SceneObject* o = object(v);
        // A missing image is reported here, with file and line, rather than when the script first
        // uses it.
        if (o && !o->image) fail(src, pf.objName, key, "\"" + o->path() + "\" has no image");
        *static_cast<ImageRef*>(addr) = ImageRef(o);
        break;
      }
      case FieldKind::Text: {
        SceneObject* o = object(v);
        if (o && !o->text) fail(src, pf.objName, key, "\"" + o->path() + "\" has no text");
        *static_cast<TextRef*>(addr) = TextRef(o);
        break;
      }
      case FieldKind::Clip: need(v.is_string(), "a sound path"); *static_cast<AudioClip**>(addr) = audio().load(v.get<std::string>()); break;
      case FieldKind::Player: {
        SceneObject* o = object(v);
        if (o) o->audioPlayer();
        *static_cast<PlayerRef*>(addr) = PlayerRef(o);
        break;
      }
      case FieldKind::ClipArray: {
        need(v.is_array(), "a list of sound paths");
        auto& out = *static_cast<std::vector<AudioClip*>*>(addr);
        // The file's list replaces whatever defaults the script's constructor put in.
        out.clear();
        for (auto& e : v) {
          need(e.is_string(), "a list of sound paths");
          out.push_back(audio().load(e.get<std::string>()));
        }
        break;
      }
      case FieldKind::ObjectArray: {
        need(v.is_array(), "a list of object paths");
        auto& out = *static_cast<std::vector<ObjectRef>*>(addr);
        out.clear();
        for (auto& e : v) {
          // A null entry stays as an empty reference, so positions match those in the file.
          SceneObject* o = object(e);
          if (o) checkChildren(pf, o, nullptr);
          out.push_back(ObjectRef(o));
        }
        break;
      }
      case FieldKind::StringArray:
        need(v.is_array(), "a list of strings");
        *static_cast<std::vector<std::string>*>(addr) = v.get<std::vector<std::string>>();
        break;
      case FieldKind::IntArray:
        need(v.is_array(), "a list of integers");
        *static_cast<std::vector<int>*>(addr) = v.get<std::vector<int>>();
        break;
      case FieldKind::FloatArray:
        need(v.is_array(), "a list of numbers");
        *static_cast<std::vector<float>*>(addr) = v.get<std::vector<float>>();
        break;
      case FieldKind::Vec2: need(v.is_array() && v.size() == 2, "[x, y]"); *static_cast<Vec2*>(addr) = vec2(v); break;
      case FieldKind::Vec3: need(v.is_array() && v.size() >= 2, "[x, y, z]"); *static_cast<Vec3*>(addr) = vec3(v); break;
      // parseColor writes straight into the field. On a bad value it leaves the field alone and
      // need throws.
      case FieldKind::Color: need(parseColor(v, *static_cast<Color*>(addr)), "a colour"); break;
      case FieldKind::Prefab: {
        need(v.is_string(), "a template name");
        const Prefab* p = data.prefab(v.get<std::string>());
        if (!p) fail(src, pf.objName, key, "unknown template \"" + v.get<std::string>() + "\"");
        checkChildren(pf, nullptr, p);
        *static_cast<const Prefab**>(addr) = p;
        break;
      }
    }
  }

  // Finds the target object and a method on one of its scripts, turns the argument into the
  // method's type, and adds the result to the button's list.
  void bindButton(PendingBinding& pb) {
    const json& d = pb.def;
    if (!d.is_object() || !d.contains("method")) fail(src, pb.objName, "button", "a binding needs a \"method\"");
    Binding b;
    std::string target = d.value("target", "");
    // "." is the template's root inside a template, else the button itself.
    SceneObject* t = target.empty() ? pb.owner
                     : target == "." ? (pb.context ? pb.context : pb.owner)
                                     : resolve(target, pb.context, pb.objName, "target");
    b.target = ObjectRef(t);
    std::string method = d["method"].get<std::string>();
    std::string type = d.value("script", "");
    // The first script that has the method wins; "script" narrows the search to one type when
    // several have it.
    for (auto& s : t->scripts()) {
      if (!type.empty() && s->type().name != type) continue;
      auto it = s->type().methods.find(method);
      if (it == s->type().methods.end()) continue;
      b.script = s.get();
      b.method = &it->second;
      break;
    }
    if (!b.method)
      fail(src, pb.objName, "method", "no script on \"" + t->path() + "\" has a method \"" + method + "\"");
    if (d.contains("arg")) {
      const json& a = d["arg"];
      // Numbers and booleans go back to text so that one parser serves all kinds: 5 becomes "5",
      // true becomes "true".
      std::string text = a.is_string() ? a.get<std::string>() : a.dump();
      if (!parseMethodArg(b.method->arg, text, b.arg))
        fail(src, pb.objName, "arg", "method \"" + method + "\" cannot take " + text);
    } else if (b.method->arg != ArgKind::None) {
      // A method that takes an argument but is given none gets an empty string, or "0", which
      // reads as 0 or false.
      parseMethodArg(b.method->arg, b.method->arg == ArgKind::String ? "" : "0", b.arg);
    }
    pb.list->push_back(std::move(b));
  }

  // Stops at the first value that cannot be bound by throwing, with earlier ones already written;
  // the caller then removes the objects.
  void finish() {
    for (auto& f : fields) bindField(f);
    for (auto& b : bindings) bindButton(b);
  }
};

// False means the file could not be opened, and out is then unchanged.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

json parse(const Source& src) {
  try {
    return json::parse(src.text);
  } catch (const json::parse_error& e) {
    // The library counts bytes from 1, so one is taken off to get an index. Zero is kept as it is,
    // because the unsigned subtraction would wrap.
    throw Failure{src.file + ":" + std::to_string(src.lineOf(e.byte > 0 ? e.byte - 1 : 0)) +
                  ": malformed scene file: " + e.what()};
  }
}

// Declared ahead because it and importFile call each other.
void readTemplates(const json& doc, const std::string& file, SceneData& data, std::set<std::string>& seen, int depth);

void importFile(const std::string& name, const Source& from, SceneData& data, std::set<std::string>& seen, int depth) {
  // Each import is read once. The name is noted before reading, so files that import each other
  // come to an end, and one imported by two others is not read twice.
  if (seen.count(name)) return;
  seen.insert(name);
  if (depth > 8) throw Failure{from.file + ": imports nest too deep"};
  Source s;
  s.file = findResource("scenes/" + name, {".json"});
  if (s.file.empty() || !readFile(s.file, s.text))
    throw Failure{from.where("", "imports") + ": imported file scenes/" + name + ".json not found"};
  readTemplates(parse(s), s.file, data, seen, depth + 1);
}

// Imports go first, so a template in this file replaces an imported one of the same name.
void readTemplates(const json& doc, const std::string& file, SceneData& data, std::set<std::string>& seen, int depth) {
  Source src{file, {}};
  if (doc.contains("imports"))
    for (auto& i : doc["imports"]) importFile(i.get<std::string>(), src, data, seen, depth);
  if (doc.contains("templates"))
    for (auto it = doc["templates"].begin(); it != doc["templates"].end(); ++it) {
      auto p = std::make_unique<Prefab>();
      p->name = it.key();
      p->file = file;
      p->def = *it;
      // The key serves as the name, so an instance that gives none still gets one.
      if (!p->def.contains("name")) p->def["name"] = it.key();
      // The last definition wins. Erasing frees the earlier Prefab, so templates must all be read
      // before any pointer to one is handed out.
      std::erase_if(data.prefabs, [&](auto& q) { return q->name == p->name; });
      data.prefabs.push_back(std::move(p));
    }
}

}  // namespace

// Turns text into the argument type a method takes. Bad text gives false and leaves out unchanged;
// for None the text is ignored.
bool parseMethodArg(ArgKind kind, const std::string& text, MethodArg& out) {
  try {
    switch (kind) {
      case ArgKind::None: out = std::monostate{}; return true;
      case ArgKind::String: out = text; return true;
      case ArgKind::Bool:
        if (text == "true" || text == "1") out = true;
        else if (text == "false" || text == "0") out = false;
        else return false;
        return true;
      case ArgKind::Int: {
        size_t n = 0;
        // stoi stops at the first character it cannot use, so the count must cover the whole text:
        // "12px" reads 12 with a count of 2 out of 4 and is refused. Empty text and numbers out of
        // range throw and end as false below.
        int v = std::stoi(text, &n);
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

bool SceneLoader::load(const std::string& name, SceneObject& root, SceneData& data, std::string& error) {
  // Reset before anything can fail, so the previous scene's templates are gone even after a failed
  // load.
  data = SceneData{};
  data.name = name;
  Source src;
  // The name is a bare one without folders or extension; one with a slash, backslash or dot is
  // reported as not found.
  bool safeName = !name.empty() && name.find_first_of("/\\.") == std::string::npos;
  src.file = safeName ? findResource("scenes/" + name, {".json"}) : "";
  if (src.file.empty()) {
    error = "scene \"" + name + "\": no file scenes/" + name + ".json in " + resourceRoots();
    return false;
  }
  data.file = src.file;
  if (!readFile(src.file, src.text)) {
    error = src.file + ": cannot read the scene file";
    return false;
  }
  std::vector<std::unique_ptr<SceneObject>> built;
  try {
    json doc = parse(src);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      throw Failure{src.file + ":1: a scene file needs an \"objects\" list"};
    std::set<std::string> seen;
    // Must be finished before any object is built, since expand looks templates up in data.
    readTemplates(doc, src.file, data, seen, 0);
    Builder b{src, data, root, {}, {}};
    // Build into the real root so paths resolve, but take it all back on failure.
    size_t before = root.childCount();
    // Detaching from the end leaves alone what root held before: with 3 children there and 5
    // added, the 8th down to the 4th go.
    try {
      for (auto& o : doc["objects"]) root.addChild(b.build(o, nullptr));
      b.finish();
    } catch (...) {
      while (root.childCount() > before) root.detach(root.child(root.childCount() - 1));
      throw;
    }
  } catch (const Failure& f) {
    error = f.message;
    return false;
  } catch (const json::exception& e) {
    // Catches json errors raised outside an object's components, such as in imports or while
    // binding, where no line is known.
    error = src.file + ": bad value in scene file: " + e.what();
    return false;
  }
  return true;
}

// Adds one instance under parent and returns it, or returns null with error set and parent as it
// was.
SceneObject* SceneLoader::build(const Prefab& prefab, SceneObject& parent, SceneObject& sceneRoot,
                                const SceneData& data, std::string& error) {
  Source src{prefab.file, {}};
  readFile(prefab.file, src.text);
  Builder b{src, data, sceneRoot, {}, {}};
  b.startsPrefab = true;
  try {
    // Attached before finish, so that paths looked up from sceneRoot can reach the new object as
    // well.
    SceneObject* obj = parent.addChild(b.build(prefab.def, nullptr));
    try {
      b.finish();
    } catch (...) {
      parent.detach(obj);
      throw;
    }
    return obj;
  } catch (const Failure& f) {
    error = f.message;
  } catch (const json::exception& e) {
    error = prefab.file + ": template \"" + prefab.name + "\": " + e.what();
  }
  return nullptr;
}

// Tells how many direct children an instance would get, without building one.
size_t SceneLoader::childCount(const Prefab& prefab, const SceneData& data) {
  // A template built on another keeps its base's children unless it lists its own.
  const json* def = &prefab.def;
  // Follows the chain of bases as far as expand does, so a chain that leads back to itself ends
  // with 0, as does an unknown base. If a template lists no children and its base lists 3, the
  // second round returns 3.
  for (int depth = 0; depth <= 8 && def && def->is_object(); ++depth) {
    if (def->contains("children") && (*def)["children"].is_array()) return (*def)["children"].size();
    if (!def->contains("template") || !(*def)["template"].is_string()) return 0;
    const Prefab* base = data.prefab((*def)["template"].get<std::string>());
    def = base ? &base->def : nullptr;
  }
  return 0;
}

std::vector<std::string> SceneLoader::sceneNames() {
  // The set sorts the names and merges a scene found under several roots into one entry.
  std::set<std::string> names;
  std::error_code ec;
  for (auto& root : resourceDirs()) {
    fs::path dir = fs::path(root) / "scenes";
    // The error code keeps a missing folder from throwing; that root is skipped.
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".json") names.insert(e.path().stem().string());
  }
  return {names.begin(), names.end()};
}

}  // namespace pw
