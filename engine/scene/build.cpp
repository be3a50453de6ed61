// Building objects from definitions: templates expanded into layers, the
// overrides that patch their children, and an object's own keys.
#include "engine/core/tree.h"
#include "engine/scene/builder.h"
#include "engine/scene/schema.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"

namespace pw {

// Turns JSON definitions into a tree of SceneObjects. expand follows a definition's templates and
// collects its layers, earliest first, with the overrides meant for descendants; children expands
// the child list and hands each override to the child its path names; build merges the layers,
// reads the keys through object and recurses. check and checkTree run the same key reading on a
// scratch object, so a mistake is told where it is written. Layers and overrides point into the
// loaded JSON, which has to outlive them. Path segments count siblings of one name from 0:
// "Lily#1" is the second Lily.
bool segmentNames(std::string_view segment, std::string_view name, int n) {
  size_t hash = segment.rfind('#');
  if (hash != std::string_view::npos && hash + 1 < segment.size() &&
      segment.find_first_not_of("0123456789", hash + 1) == std::string_view::npos)
    return segment.substr(0, hash) == name && std::stoi(std::string(segment.substr(hash + 1))) == n;
  return segment == name && n == 0;
}

namespace {

// Deep merge of a later definition over an earlier one: objects merge,
// values replace, scripts merge by type. Children come from the layers.
void mergeInto(json& base, const json& patch, bool top) {
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    const std::string& k = it.key();
    if (top && (k == "template" || k == "override" || k == "children")) continue;
    // Unless both sides hold a list, the general rule below applies: into an empty base the
    // patch's scripts are copied whole.
    if (top && k == "scripts" && it->is_array() && base.contains("scripts") && base["scripts"].is_array()) {
      auto typeOf = [](const json& s) -> std::string {
        if (s.is_string()) return s.get<std::string>();
        return s.is_object() && s.contains("type") && s["type"].is_string() ? s["type"].get<std::string>() : "";
      };
      for (auto& ps : *it) {
        json* match = nullptr;
        // An entry with no readable type matches nothing and is appended. If several base entries
        // share the type, the last one takes the patch.
        for (auto& bs : base["scripts"])
          if (!typeOf(ps).empty() && typeOf(bs) == typeOf(ps)) match = &bs;
        if (!match) {
          base["scripts"].push_back(ps);
        } else if (ps.is_object()) {
          // A bare "Door" first becomes {"type": "Door"}, so that the patch's fields have an
          // object to merge into. A patch that is itself a bare name changes nothing in the entry
          // it matches.
          if (match->is_string()) *match = json{{"type", *match}};
          mergeInto(*match, ps, false);
        }
      }
      continue;
    }
    if (it->is_object() && base.contains(k) && base[k].is_object())
      mergeInto(base[k], *it, false);
    else
      base[k] = *it;
  }
}

// The view borrows from the JSON string, so d has to stay alive and unchanged while it is used.
// Anything without a string "name" gives an empty view.
std::string_view nameOf(const json& d) {
  auto n = d.is_object() ? d.find("name") : d.end();
  return n != d.end() && n->is_string() ? std::string_view(n->get_ref<const std::string&>()) : std::string_view();
}

std::pair<std::string_view, std::string_view> firstSegment(std::string_view path) {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string Expansion::name() const {
  // The latest layer decides: an instance's "name" beats its template's. Within a layer a written
  // name beats the implied one, so an unnamed instance of an unnamed template takes the template's
  // own name.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    std::string_view n = nameOf(*it->def);
    if (!n.empty()) return std::string(n);
    if (!it->implied.empty()) return std::string(it->implied);
  }
  return {};
}

void Builder::expand(const Layer& raw, Expansion& out, int depth) {
  const json& d = *raw.def;
  Site site{{raw}, std::string(nameOf(d))};
  if (!d.is_object()) site.fail({}, "an object definition is a JSON object");
  std::string_view templateName;
  auto t = d.find("template");
  if (t != d.end()) {
    // Also ends templates that use each other in a circle, which would otherwise recurse forever.
    if (depth > 8) site.fail(KeyPath{} / "template", "templates nest too deep");
    if (!t->is_string()) site.fail(KeyPath{} / "template", "\"template\" needs a template name");
    const Template* p = data.findTemplate(t->get<std::string>());
    if (!p) site.fail(KeyPath{} / "template", "unknown template \"" + t->get<std::string>() + "\"");
    templateName = p->name;
    // Recursing before raw is appended puts the template's layers and overrides ahead of the
    // instance's. Later ones win in the merge, so if A uses B the layers are B, A.
    expand(Layer{p->def, p->source, p->pointer, p->name, true}, out, depth + 1);
  }
  out.layers.push_back(raw);
  auto ov = d.find("override");
  if (ov != d.end()) {
    if (!ov->is_object()) site.fail(KeyPath{} / "override", "\"override\" needs an object of child paths");
    for (auto it = ov->begin(); it != ov->end(); ++it)
      out.overrides.push_back(
          {it.key(), it.key(),
           Layer{&*it, raw.src, raw.ptr + "/override/" + escapePointer(it.key()), {}, raw.fromTemplate}, templateName});
  }
}

// Child lists are not merged: the latest layer with "children" supplies the whole list. An
// override whose path ends at a child becomes that child's last layer and so wins over its
// definition; a longer path is shortened by one segment and passed down, "Panel/Icon" reaching
// Panel as "Icon".
std::vector<Expansion> Builder::children(const Expansion& ex) {
  const Layer* from = nullptr;
  for (auto it = ex.layers.rbegin(); it != ex.layers.rend() && !from; ++it)
    if (it->def->contains("children")) from = &*it;
  std::vector<Expansion> out;
  std::vector<bool> used(ex.overrides.size(), false);
  if (from) {
    const json& list = (*from->def)["children"];
    if (!list.is_array()) Site{{*from}, ex.name()}.fail(KeyPath{} / "children", "\"children\" must be a list");
    out.reserve(list.size());
    std::vector<std::pair<std::string, int>> names;
    for (size_t i = 0; i < list.size(); ++i) {
      Expansion c;
      expand(Layer{&list[i], from->src, from->ptr + "/children/" + std::to_string(i), {}, from->fromTemplate}, c);
      if (!ex.overrides.empty()) {
        std::string name = c.name();
        int n = 0;
        // The pair holds how many siblings of this name came before. The first Lily finds no pair,
        // keeps n at 0 and stores 1; the second reads 1 and leaves 2.
        for (auto& [seen, count] : names)
          if (seen == name) n = count++;
        if (n == 0) names.emplace_back(name, 1);
        for (size_t k = 0; k < ex.overrides.size(); ++k) {
          const Override& o = ex.overrides[k];
          auto [segment, rest] = firstSegment(o.path);
          if (!segmentNames(segment, name, n)) continue;
          used[k] = true;
          if (rest.empty())
            c.layers.push_back(o.patch);
          else
            c.overrides.push_back({rest, o.full, o.patch, o.templateName});
        }
      }
      out.push_back(std::move(c));
    }
  }
  // An override that named no child here is an error, not a silent loss. Deeper segments are
  // tested the same way when the child's own children are expanded.
  for (size_t k = 0; k < used.size(); ++k)
    if (!used[k]) {
      const Override& o = ex.overrides[k];
      Site{{o.patch}, ex.name()}.fail(
          {}, (o.templateName.empty() ? std::string("no") : "template \"" + std::string(o.templateName) + "\" has no") +
                  " child \"" + std::string(o.full) + "\"");
    }
  return out;
}

void Builder::check(const Layer& l) {
  std::string_view name = nameOf(*l.def);
  Site site{{l}, std::string(name.empty() ? l.implied : name)};
  Reader r(*l.def, site, {}, schema::kObject.keys);
  SceneObject scratch("");
  object(r, scratch, nullptr, true);
  r.finish();
}

void Builder::checkTree(const Layer& l, int depth) {
  if (depth > 64) Site{{l}, ""}.fail({}, "objects nest too deep");
  // Comes before the loops because it rejects a "children" that is no list and an "override" that
  // is no object; the loops index both without testing.
  check(l);
  const json& d = *l.def;
  if (auto c = d.find("children"); c != d.end())
    for (size_t i = 0; i < c->size(); ++i)
      checkTree(Layer{&(*c)[i], l.src, l.ptr + "/children/" + std::to_string(i), {}, false}, depth + 1);
  if (auto o = d.find("override"); o != d.end())
    for (auto it = o->begin(); it != o->end(); ++it)
      checkTree(Layer{&*it, l.src, l.ptr + "/override/" + escapePointer(it.key()), {}, false}, depth + 1);
}

// Walks the expanded template one segment at a time, counting namesakes as children does, so a
// path finds the same child here as in an override. An empty path means the template's root.
bool Builder::templateHas(const Template& p, std::string_view path, std::string_view key) {
  Expansion ex;
  expand(Layer{p.def, p.source, p.pointer, p.name, true}, ex);
  while (!path.empty()) {
    auto [segment, rest] = firstSegment(path);
    std::vector<Expansion> kids = children(ex);
    bool found = false;
    std::vector<std::pair<std::string, int>> names;
    for (auto& k : kids) {
      std::string name = k.name();
      int n = 0;
      for (auto& [seen, count] : names)
        if (seen == name) n = count++;
      if (n == 0) names.emplace_back(name, 1);
      if (segmentNames(segment, name, n)) {
        ex = std::move(k);
        found = true;
        break;
      }
    }
    if (!found) return false;
    path = rest;
  }
  if (key.empty()) return true;
  for (const Layer& l : ex.layers)
    if (l.def && l.def->is_object() && l.def->contains(key)) return true;
  return false;
}

std::unique_ptr<SceneObject> Builder::build(Expansion ex, SceneObject* context, int depth) {
  // Pending fields and bindings keep pointers to this site and to values inside the merged JSON.
  // Both sit in deques because emplace_back there leaves earlier elements where they are; a vector
  // could move them.
  Site& site = sites.emplace_back();
  site.layers = ex.layers;
  site.name = ex.name();
  if (depth > 64) site.fail({}, "objects nest too deep");
  const json* own = ex.layers.front().def;
  if (ex.layers.size() > 1) {
    // Each layer is checked where it is written; templates were at load.
    for (auto& l : ex.layers)
      if (!l.fromTemplate) check(l);
    json& m = merged.emplace_back(json::object());
    for (auto& l : ex.layers) mergeInto(m, *l.def, true);
    own = &m;
  }
  auto obj = std::make_unique<SceneObject>(site.name);
  // A template's paths are written from its own root.
  if (!ex.layers.front().implied.empty()) context = obj.get();
  Reader r(*own, site, {}, schema::kObject.keys);
  bool active = true;
  // object asks for "active" only when checking, so it has to be read here or finish would throw
  // on a key nobody asked for. It is applied last, after the children are attached.
  r.flag("active", active);
  object(r, *obj, context, false);
  // After the keys: a misspelt "name" is told as the unknown key it is.
  r.finish();
  if (site.name.empty()) site.fail({}, "an object has no \"name\"");
  if (site.name.find_first_of("/#") != std::string::npos)
    site.fail(KeyPath{} / "name", "a name cannot hold '/' or '#': they make paths");
  for (auto& c : children(ex)) SceneTree::addChild(*obj, build(std::move(c), context, depth + 1));
  // Has to follow the loop above, since the child it looks for is attached there.
  if (obj->particles && !obj->particles->drawBefore.empty() && !obj->findChild(obj->particles->drawBefore))
    site.fail(KeyPath{} / "particles" / "before", "no child \"" + obj->particles->drawBefore + "\" to draw before");
  obj->setActive(active);
  return obj;
}

void Builder::object(Reader& r, SceneObject& o, SceneObject* context, bool check) {
  std::string ignored;
  r.string("name", ignored);
  if (const json* t = r.take("template")) {
    if (!t->is_string()) r.fail("template", "\"template\" needs a template name");
    if (check && !data.findTemplate(t->get<std::string>()))
      r.fail("template", "unknown template \"" + t->get<std::string>() + "\"");
  }
  if (const json* ov = r.take("override"); ov && !ov->is_object())
    r.fail("override", "\"override\" needs an object of child paths");
  if (const json* c = r.take("children"); c && !c->is_array()) r.fail("children", "\"children\" must be a list");
  if (check) {
    bool active = true;
    r.flag("active", active);
  }
  bool canvas = false;
  if (r.flag("canvas", canvas) && canvas) {
    o.isCanvas = true;
    o.setPivot({0, 0});
  }
  Vec2 v;
  if (r.vec2("pivot", v)) o.setPivot(v);
  Vec2 size;
  bool hasSize = r.vec2("size", size);
  if (hasSize) o.setSize(size);
  Vec3 pos;
  if (r.vec3("pos", pos)) o.setLocalPosition(pos);
  if (r.vec2("scale", v, true)) o.setLocalScale({v.x, v.y, 1});
  float rot = 0;
  if (r.number("rot", rot)) o.setLocalRotation(rot);

  RectLayout l;
  bool layout = false;
  if (r.vec2("anchor", v)) {
    l.anchorMin = l.anchorMax = v;
    layout = true;
  }
  bool stretch = false;
  if (r.flag("stretch", stretch)) layout = true;
  float inset = 0;
  // A single layer may set "inset" while its template sets "stretch", so rules that span several
  // keys are tested only on the merged definition, not while checking.
  if (r.number("inset", inset) && !stretch && !check) r.fail("inset", "\"inset\" is the margin of \"stretch\": true");
  if (stretch) {
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 1};
    // The margin is taken from both sides: an inset of 10 makes the object 20 smaller than its
    // parent on each axis.
    l.sizeDelta = {-2 * inset, -2 * inset};
  }
  if (r.vec2("anchorMin", v)) {
    l.anchorMin = v;
    layout = true;
  }
  if (r.vec2("anchorMax", v)) {
    l.anchorMax = v;
    layout = true;
  }
  if (r.vec2("offset", v)) {
    l.anchoredPosition = v;
    layout = true;
  }
  if (r.number("fit", l.fit)) {
    if (!layout && !check) r.fail("fit", "\"fit\" scales an anchored object to its parent: give it an \"anchor\"");
    if (l.fit < 0 && !check) r.fail("fit", "\"fit\" is a margin, at least 0");
  }
  if (layout) {
    // An explicit "size" replaces the sizeDelta worked out from "inset".
    if (hasSize) l.sizeDelta = size;
    o.setLayout(l);
  }

  if (const json* c = r.take("image")) image(r, *c, o);
  if (const json* c = r.take("text")) text(r, *c, o);
  if (const json* c = r.take("button")) button(r, *c, o, context, check);
  if (const json* c = r.take("collider")) collider(r, *c, o);
  if (const json* c = r.take("body")) body(r, *c, o);
  if (const json* c = r.take("audio")) audioPlayer(r, *c, o);
  if (const json* c = r.take("animator")) animator(r, *c, o, check);
  if (const json* c = r.take("line")) line(r, *c, o);
  if (const json* c = r.take("particles")) particles(r, *c, o);
  if (const json* c = r.take("grid")) grid(r, *c, o);
  if (const json* c = r.take("paint")) paint(r, *c, o);
  if (const json* c = r.take("focus")) focus(r, *c, o);
  if (const json* c = r.take("scripts")) scripts(r, *c, o, context, check);
}

}  // namespace pw
