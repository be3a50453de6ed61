// The key reader and each component's keys: a component declares what it
// reads, and any other key in its object is an error at its line.
#include <algorithm>
#include <map>

#include "engine/audio/audio.h"
#include "engine/core/tree.h"
#include "engine/physics/physics.h"
#include "engine/scene/builder.h"
#include "engine/scene/schema.h"
#include "pollywick/animator.h"
#include "pollywick/focus.h"
#include "pollywick/line.h"
#include "pollywick/object.h"
#include "pollywick/paint_canvas.h"
#include "pollywick/particles.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"

namespace pw {

namespace {

// Reads JSON keys into an object's components. Reader wraps one JSON object and its key table: a
// typed getter marks its key as asked, leaves the target alone when the key is absent and returns
// whether it was there, so missing keys keep the component's defaults. finish then rejects keys
// that are unknown, never asked for or of the wrong kind, and therefore has to come after the last
// read. button and scripts also queue bindings and fields in the Builder, to be resolved once the
// tree exists; when only checking they queue nothing.
bool isNumber(const json& j) { return j.is_number(); }

}  // namespace

// Only references to the value and the site are kept, so both have to outlive the reader. The path
// tells where the value sits below its object and is used for messages.
Reader::Reader(const json& value, const Site& s, KeyPath path, std::span<const KeyRule> table)
    : j(value), site(s), at(path), table_(table) {}

// A key is marked as asked before it is looked up, so an absent one counts too. With a table,
// asking for a key it lacks, or under another kind, throws Failure at once. ValueKind::Value skips
// the kind test here and leaves it to finish.
const json* Reader::read(std::string_view key, ValueKind kind) {
  const KeyRule* rule = table_.empty() ? nullptr : findKey(table_, key);
  if (!table_.empty() && (!rule || (kind != ValueKind::Value && rule->kind != kind)))
    throw Failure{"scene reader: \"" + std::string(key) + "\" is not in its table as " + std::string(kindName(kind))};
  // The rule's position in the table is its bit: the third key sets bit 2. One 64-bit word means
  // that a table can hold at most 64 keys.
  if (rule) asked_ |= uint64_t{1} << (rule - table_.data());
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(key));
  if (it == j.end()) return nullptr;
  if (kind != ValueKind::Value) {
    std::string why = kindError(*it, rule ? *rule : KeyRule{key, kind, {}, {}});
    if (!why.empty()) fail(key, why);
  }
  return &*it;
}

// Hands out the value with its kind untested, as finish looks at it only later. Callers have to
// test the type themselves before they index or convert it.
const json* Reader::take(std::string_view key) { return read(key, ValueKind::Value); }

bool Reader::flag(std::string_view key, bool& out) {
  const json* v = read(key, ValueKind::Flag);
  if (v) out = v->get<bool>();
  return v;
}

bool Reader::number(std::string_view key, float& out) {
  const json* v = read(key, ValueKind::Number);
  if (v) out = v->get<float>();
  return v;
}

bool Reader::string(std::string_view key, std::string& out) {
  const json* v = read(key, ValueKind::String);
  if (v) out = v->get<std::string>();
  return v;
}

bool Reader::vec2(std::string_view key, Vec2& out, bool scalar) {
  const json* v = read(key, scalar ? ValueKind::Vec2OrNumber : ValueKind::Vec2);
  if (!v) return false;
  // One number serves both axes: 2 becomes {2, 2}.
  if (v->is_number())
    out = {v->get<float>(), v->get<float>()};
  else
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
  return true;
}

bool Reader::vec3(std::string_view key, Vec3& out) {
  const json* v = read(key, ValueKind::Vec3);
  // The third number may be left out: [3, 4] gives z = 0.
  if (v) out = {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() > 2 ? (*v)[2].get<float>() : 0.f};
  return v;
}

bool Reader::color(std::string_view key, Color& out) {
  const json* v = read(key, ValueKind::Color);
  // read has already tested the value as a colour, so the result of parseColor is not looked at.
  // Lists of colours, which come through take, have to test it.
  if (v) parseColor(*v, out);
  return v;
}

// A value that is no object fails at its key. Otherwise the new reader's path is one step longer,
// so a message from inside it points at the nested key.
Reader Reader::object(std::string_view key, const json& value, std::span<const KeyRule> table) const {
  if (!value.is_object()) fail(key, "\"" + std::string(key) + "\" needs an object");
  return Reader(value, site, at / key, table);
}

void Reader::finish() const {
  // Without a table the keys are free names, such as animation states, and there is nothing to
  // hold them against.
  if (table_.empty() || !j.is_object()) return;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const KeyRule* rule = findKey(table_, it.key());
    if (!rule) fail(it.key(), unknownKeyMessage(table_, it.key()));
    // A key its table declares but its reader never asked for would be
    // taken silently and do nothing.
    if (!(asked_ & (uint64_t{1} << (rule - table_.data()))))
      throw Failure{"scene reader: nothing reads \"" + it.key() + "\" of its table"};
    // Values fetched with take get their kind tested here for the first time.
    if (std::string why = kindError(*it, *rule); !why.empty()) fail(it.key(), why);
  }
}

void Builder::image(const Reader& parent, const json& v, SceneObject& o) {
  SceneTree::make(o.image);
  Image& im = *o.image;
  // The short form: a plain string is the picture, and everything else keeps its default. It
  // returns before a Reader is made, because a Reader for a nested value needs an object.
  if (v.is_string()) {
    im.picture = v.get<std::string>();
    return;
  }
  if (!v.is_object()) parent.fail("image", "\"image\" needs a picture path or an object");
  Reader r = parent.object("image", v, schema::kImage.keys);
  r.string("picture", im.picture);
  r.color("color", im.color);
  // The names listed here have to cover every one the table allows: oneOf throws Failure for a
  // value that passes the table but is missing from this list.
  r.oneOf("shape", {{"picture", Shape::Picture}, {"roundrect", Shape::RoundRect}, {"circle", Shape::Circle}}, im.shape);
  r.number("radius", im.cornerRadius);
  r.oneOf("fit", {{"contain", Fit::Contain}, {"cover", Fit::Cover}, {"stretch", Fit::Stretch}}, im.fit);
  r.oneOf("fill",
          {{"none", FillMethod::None},
           {"horizontal", FillMethod::Horizontal},
           {"vertical", FillMethod::Vertical},
           {"radial", FillMethod::Radial360}},
          im.fillMethod);
  r.number("fillAmount", im.fillAmount);
  r.flag("clockwise", im.fillClockwise);
  r.flag("raycast", im.raycastTarget);
  r.vec2("shadow", im.shadowOffset);
  r.color("shadowColor", im.shadowColor);
  r.flag("tiled", im.tiled);
  r.vec2("tiling", im.tiling, true);
  r.vec2("offset", im.textureOffset);
  r.finish();
}

void Builder::text(const Reader& parent, const json& v, SceneObject& o) {
  SceneTree::make(o.text);
  Text& x = *o.text;
  // A plain string is the short form of an object with only "text" in it.
  if (v.is_string()) {
    x.text = v.get<std::string>();
    return;
  }
  if (!v.is_object()) parent.fail("text", "\"text\" needs a string or an object");
  Reader r = parent.object("text", v, schema::kText.keys);
  r.string("text", x.text);
  r.number("size", x.fontSize);
  r.color("color", x.color);
  r.oneOf("align", {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}}, x.align);
  r.number("outline", x.outline);
  r.color("outlineColor", x.outlineColor);
  r.flag("wrap", x.wrap);
  r.finish();
}

void Builder::button(const Reader& parent, const json& v, SceneObject& o, SceneObject* context, bool check) {
  Reader r = parent.object("button", v, schema::kButton.keys);
  SceneTree::make(o.button);
  r.number("pressScale", o.button->pressScale);
  r.flag("interactable", o.button->interactable);
  std::string sound;
  // Checking reads the key but loads no sound, since the scratch object is thrown away.
  if (r.string("sound", sound) && !check) o.button->sound = audio().load(sound);
  // Takes a single binding or a list of them. The path carries an index only for a list: "onClick"
  // against "onClick", 0.
  auto list = [&](const char* key, std::vector<Binding>& out) {
    const json* l = r.take(key);
    if (!l) return;
    auto one = [&](const json& e, const KeyPath& at) {
      if (!e.is_object()) r.site.fail(at, "a binding is {\"target\": PATH, \"method\": NAME, \"arg\": VALUE}");
      Reader b(e, r.site, at, schema::kBinding.keys);
      // The strings read into s are not kept. Reading them tests their kinds and marks them as
      // asked, so that finish accepts them; the queued entry points at the whole definition
      // instead.
      std::string s;
      b.string("target", s);
      if (!b.string("method", s)) b.failHere("a binding needs a \"method\"");
      b.string("script", s);
      b.take("arg");
      b.finish();
      // The target may not be built yet, so the binding waits. The entry holds pointers to the
      // button's list, the JSON and the site, and all of them have to stay in place until it is
      // bound. A scratch object would be gone by then, so checking queues nothing.
      if (!check) bindings.push_back({&out, &e, &o, context, &r.site, at});
    };
    if (l->is_array()) {
      for (size_t i = 0; i < l->size(); ++i) one((*l)[i], r.at / key / static_cast<int>(i));
    } else {
      one(*l, r.at / key);
    }
  };
  list("onClick", o.button->onClick);
  list("onDown", o.button->onPointerDown);
  list("onUp", o.button->onPointerUp);
  r.finish();
}

void Builder::collider(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("collider", v, schema::kCollider.keys);
  SceneTree::make(o.collider);
  Collider& k = *o.collider;
  r.oneOf("shape",
          {{"box", ColliderShape::Box}, {"circle", ColliderShape::Circle}, {"capsule", ColliderShape::Capsule}},
          k.shape);
  // Starts from the object's own size, which is why object sets "size" before it reads the
  // collider.
  k.size = o.size();
  r.vec2("size", k.size);
  // Follows the "size" key so that the default fits the final size: a collider of 40 by 20 gets a
  // radius of 10, unless "radius" says otherwise.
  k.radius = std::min(k.size.x, k.size.y) / 2;
  r.number("radius", k.radius);
  r.vec2("offset", k.offset);
  r.flag("trigger", k.isTrigger);
  r.flag("enabled", k.enabled);
  r.finish();
}

void Builder::body(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("body", v, schema::kBody.keys);
  SceneTree::make(o.body);
  r.number("mass", o.body->mass);
  r.number("gravityScale", o.body->gravityScale);
  r.flag("kinematic", o.body->kinematic);
  r.flag("freezeRotation", o.body->freezeRotation);
  r.finish();
}

void Builder::audioPlayer(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("audio", v, schema::kAudio.keys);
  SceneTree::make(o.audio);
  r.number("volume", o.audio->volume);
  r.finish();
}

void Builder::animator(const Reader& parent, const json& v, SceneObject& o, bool check) {
  Reader r = parent.object("animator", v, schema::kAnimator.keys);
  SceneTree::make(o.animator);
  Animator& a = *o.animator;
  r.string("default", a.defaultState);
  r.flag("enabled", a.enabled);
  static const std::map<std::string, AnimTrack::Prop, std::less<>> props = {
      {"scaleX", AnimTrack::Prop::ScaleX},     {"scaleY", AnimTrack::Prop::ScaleY},
      {"rotation", AnimTrack::Prop::Rotation}, {"alpha", AnimTrack::Prop::Alpha},
      {"offsetX", AnimTrack::Prop::OffsetX},   {"offsetY", AnimTrack::Prop::OffsetY}};
  if (const json* states = r.take("states")) {
    // State names are free, so this reader has no table and only lengthens the path. Each state
    // inside it is read by a table of its own.
    Reader all = r.object("states", *states);
    for (auto it = states->begin(); it != states->end(); ++it) {
      Reader st = all.object(it.key(), *it, schema::kAnimState.keys);
      AnimState s;
      s.name = it.key();
      st.number("duration", s.duration);
      st.flag("loop", s.loop);
      st.string("next", s.next);
      if (const json* tracks = st.take("tracks")) {
        Reader tr = st.object("tracks", *tracks);
        for (auto t = tracks->begin(); t != tracks->end(); ++t) {
          // Tracks are free keys to their reader as well, so this lookup is what rejects a
          // misspelt one.
          auto p = props.find(t.key());
          if (p == props.end()) tr.fail(t.key(), "unknown animation track \"" + t.key() + "\"");
          AnimTrack track{p->second, {}};
          if (!t->is_array()) tr.fail(t.key(), "a track is a list of [time, value] keys");
          for (size_t i = 0; i < t->size(); ++i) {
            const json& k = (*t)[i];
            // Has to come before the conversions below, because get<float> throws the JSON
            // library's own error on a wrong type, without the place in the file.
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
              tr.site.fail(tr.at / t.key() / static_cast<int>(i), "a key is [time, value]");
            track.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
          }
          s.tracks.push_back(std::move(track));
        }
      }
      if (const json* pics = st.take("pictures")) {
        if (!pics->is_array()) st.fail("pictures", "\"pictures\" is a list of [time, picture]");
        for (size_t i = 0; i < pics->size(); ++i) {
          const json& k = (*pics)[i];
          if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_string())
            st.site.fail(st.at / "pictures" / static_cast<int>(i), "a picture key is [time, picture]");
          s.pictures.emplace_back(k[0].get<float>(), k[1].get<std::string>());
        }
      }
      st.finish();
      a.states[s.name] = std::move(s);
    }
  }
  // Tested on the merged definition only: an instance may pick a "default" among states that its
  // template defines. An empty default is allowed.
  if (!check && !a.defaultState.empty() && !a.states.count(a.defaultState))
    r.fail("default", "animator has no state \"" + a.defaultState + "\"");
  r.finish();
}

void Builder::line(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("line", v, schema::kLine.keys);
  SceneTree::make(o.line);
  r.number("width", o.line->width);
  r.flag("loop", o.line->loop);
  r.color("color", o.line->color);
  if (const json* pts = r.take("points")) {
    if (!pts->is_array()) r.fail("points", "\"points\" is a list of [x, y] or [x, y, z]");
    for (size_t i = 0; i < pts->size(); ++i) {
      const json& p = (*pts)[i];
      // Tests the count and every element before any is read. Two numbers put the point at z = 0.
      if (!p.is_array() || p.size() < 2 || p.size() > 3 || !std::all_of(p.begin(), p.end(), isNumber))
        r.site.fail(r.at / "points" / static_cast<int>(i), "a point is [x, y] or [x, y, z]");
      o.line->points.push_back({p[0].get<float>(), p[1].get<float>(), p.size() > 2 ? p[2].get<float>() : 0.f});
    }
  }
  r.finish();
}

void Builder::paint(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("paint", v, schema::kPaint.keys);
  SceneTree::make(o.paint);
  PaintCanvas& c = *o.paint;
  // Starts from the canvas's present size, so without a "page" key the assignments below put the
  // same numbers back.
  Vec2 page{static_cast<float>(c.painting.width), static_cast<float>(c.painting.height)};
  if (r.vec2("page", page) && (page.x < 16 || page.y < 16 || page.x > 8192 || page.y > 8192))
    r.fail("page", "\"page\" is [width, height] in pixels, 16 to 8192");
  // The cast drops any fraction: 640.5 becomes 640 pixels.
  c.painting.width = static_cast<int>(page.x);
  c.painting.height = static_cast<int>(page.y);
  r.color("paper", c.painting.paper);
  r.color("color", c.brushColor);
  // Only a width that was given is tested; it has to lie above 0 and below 1000.
  if (r.number("brush", c.brushWidth) && !(c.brushWidth > 0 && c.brushWidth < 1000))
    r.fail("brush", "\"brush\" is a width in page pixels above 0");
  r.finish();
  PaintCanvas::setCurrent(&o);
}

void Builder::focus(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("focus", v, schema::kFocus.keys);
  Focusable& f = SceneTree::make(o.focus);
  r.oneOf("press",
          {{"hold", Focusable::Press::Hold}, {"drag", Focusable::Press::Drag}, {"cursor", Focusable::Press::Cursor}},
          f.press);
  r.flag("drop", f.drop);
  r.flag("first", f.first);
  r.flag("back", f.back);
  r.flag("keysOnly", f.keysOnly);
  float order = 0;
  // Read as a float and cut towards zero, so 2.9 becomes 2. Without the key the component's own
  // order stays.
  if (r.number("order", order)) f.order = static_cast<int>(order);
  r.string("say", f.say);
  r.finish();
}

void Builder::particles(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("particles", v, schema::kParticles.keys);
  SceneTree::make(o.particles);
  ParticleOverlay& po = *o.particles;
  r.number("rate", po.rate);
  r.number("lifetime", po.lifetime);
  r.number("gravity", po.gravity);
  r.number("sizeMin", po.sizeMin);
  r.number("sizeMax", po.sizeMax);
  r.flag("fromTop", po.emitFromTop);
  r.string("before", po.drawBefore);
  r.vec2("speedMin", po.speedMin);
  r.vec2("speedMax", po.speedMax);
  if (const json* pics = r.take("pictures")) {
    if (!pics->is_array()) r.fail("pictures", "\"pictures\" is a list of picture paths");
    // A given list replaces the default pictures instead of adding to them, and an empty list
    // leaves none. The colours below work the same way.
    po.pictures.clear();
    for (size_t i = 0; i < pics->size(); ++i) {
      if (!(*pics)[i].is_string()) r.site.fail(r.at / "pictures" / static_cast<int>(i), "a picture path is a string");
      po.pictures.push_back((*pics)[i].get<std::string>());
    }
  }
  if (const json* colors = r.take("colors")) {
    if (!colors->is_array()) r.fail("colors", "\"colors\" is a list of colours");
    po.colors.clear();
    for (size_t i = 0; i < colors->size(); ++i) {
      Color k;
      if (!parseColor((*colors)[i], k)) r.site.fail(r.at / "colors" / static_cast<int>(i), "bad colour");
      po.colors.push_back(k);
    }
  }
  r.finish();
}

void Builder::grid(const Reader& parent, const json& v, SceneObject& o) {
  Reader r = parent.object("grid", v, schema::kGrid.keys);
  SceneTree::make(o.grid);
  GridLayout& g = *o.grid;
  r.vec2("cell", g.cell, true);
  r.vec2("spacing", g.spacing, true);
  // Tests the resulting cell whether or not the key was given. A single number sets both sides, so
  // a "cell" of 0 fails on both.
  if (g.cell.x <= 0 || g.cell.y <= 0) r.fail("cell", "\"cell\" needs a size above zero");
  if (const json* cols = r.take("columns")) {
    // The integer test has to come first, since get<int> throws on a string or a list.
    auto count = [](const json& c) { return c.is_number_integer() && c.get<int>() >= 1 && c.get<int>() <= 64; };
    // [4, 3] keeps both counts in that order and a plain 4 becomes a list of one. An empty list
    // falls through to the error, since it is no integer either.
    if (cols->is_array() && !cols->empty() && std::all_of(cols->begin(), cols->end(), count)) {
      g.columns.clear();
      for (const json& c : *cols) g.columns.push_back(c.get<int>());
    } else if (count(*cols)) {
      g.columns = {cols->get<int>()};
    } else {
      r.fail("columns", "\"columns\" needs a column count from 1 to 64, or a list of them in order of preference");
    }
  }
  r.finish();
}

// Each entry is looked up in the registry by its type, its script is added to the object unless
// only checking, and its field values are queued for later. Field names are tested in both modes,
// so a misspelt one is found in the layer that wrote it.
void Builder::scripts(const Reader& r, const json& v, SceneObject& o, SceneObject* context, bool check) {
  if (!v.is_array()) r.fail("scripts", "\"scripts\" needs a list");
  for (size_t i = 0; i < v.size(); ++i) {
    const json& s = v[i];
    std::string type;
    const json* fieldValues = nullptr;
    KeyPath at = r.at / "scripts" / static_cast<int>(i);
    if (s.is_string()) {
      type = s.get<std::string>();
    } else if (s.is_object()) {
      Reader e(s, r.site, at, schema::kScript.keys);
      // Once this has passed, "type" is known to be a string, and the reference taken to it
      // further down relies on that.
      if (!e.string("type", type)) e.failHere("a script needs a \"type\"");
      fieldValues = e.take("fields");
      if (fieldValues && !fieldValues->is_object()) e.fail("fields", "\"fields\" needs an object of field values");
      e.finish();
    } else {
      r.site.fail(at, "a script is a type name or {\"type\": NAME, \"fields\": {...}}");
    }
    // Instances merge scripts by type: find the entry by type, not index.
    const std::string& typeRef =
        s.is_string() ? s.get_ref<const std::string&>() : s["type"].get_ref<const std::string&>();
    // The path keeps only a view of the type. It has to point at the string in the JSON, because
    // queued fields carry the path beyond this loop and the local copy in type dies with each
    // round.
    at = (r.at / "scripts").script(typeRef);
    const ScriptType* st = ScriptRegistry::instance().find(type);
    if (!st) r.site.fail(at / "type", "unknown script \"" + type + "\"");
    Script* made = nullptr;
    if (!check) made = SceneTree::addScript(o, *st);
    // A field that must name a script's object cannot be left out either
    // (only where everything is merged: a template may leave it to its copies).
    if (!check)
      for (const FieldDesc& f : st->fields)
        if (!f.requiredScript.empty() && !(fieldValues && fieldValues->contains(f.name)))
          r.site.fail(at,
                      "script " + type + " needs its field \"" + f.name + "\": the object with " + f.requiredScript);
    if (!fieldValues) continue;
    for (auto it = fieldValues->begin(); it != fieldValues->end(); ++it) {
      const FieldDesc* fd = st->field(it.key());
      // A static field is reported as if it did not exist.
      if (!fd || fd->isStatic) {
        // Only fields that a scene may set are offered as the nearest name, so the hint does not
        // lead straight into the next error.
        std::vector<KeyRule> sceneSet;
        for (const FieldDesc& f : st->fields)
          if (f.sceneSet) sceneSet.push_back({f.name, ValueKind::Value, {}, {}});
        std::string_view near = nearestKey(sceneSet, it.key());
        r.site.fail(at / "fields" / it.key(),
                    "script " + type + " has no field \"" + it.key() + "\"" +
                        (near.empty() ? "" : " (did you mean \"" + std::string(near) + "\"?)"));
      }
      // What the code computes is its own: a value written for it would be
      // applied and then run over, or worse, counted from.
      if (!fd->sceneSet)
        r.site.fail(at / "fields" / it.key(),
                    "field \"" + it.key() + "\" of script " + type + " is computed at run time; a scene cannot set it");
      // A field may refer to an object not built yet, so its value is only noted here. The pointer
      // leads into the merged definition or, for a single layer, the original one, and that JSON
      // has to stay unchanged until the field is bound.
      if (!check) fields.push_back({made, fd, &*it, context, &r.site, at / "fields" / it.key()});
    }
  }
}

}  // namespace pw
