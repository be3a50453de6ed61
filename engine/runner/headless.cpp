/*
 * Plays a timed input script against the engine without a window and reports the result as JSON.
 * Script text becomes a list of actions sorted by time; the run loads a scene, and in each fixed
 * step it applies the actions that are due before it steps the engine. An action either feeds the
 * input device, as a finger, key or tilt, or acts on the engine or a script directly. The dump
 * walks the scene tree first and reads script fields second, since fields can refer to objects
 * anywhere in the tree. Failures travel up as message strings, and the run turns them into log
 * lines and an exit code.
 */
#include "engine/runner/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/files.h"
#include "engine/runner/engine.h"
#include "engine/scene/scene.h"
#include "pollywick/animator.h"
#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/port.h"
#include "pollywick/script.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

using nlohmann::json;

namespace pw {

namespace {
// Separate fingers, so a tap made while a press is held does not lift the press. A touch action
// that names 10 or 11 shares the finger.
constexpr int kTapFinger = 10;
constexpr int kPressFinger = 11;

// Words that must follow each verb. For call this is the least number: the parser also lets
// through a third, the method's argument. checkNumbers and applyAction index the arguments without
// looking at their count, so a new verb needs its entry here.
const std::map<std::string, size_t> kArity = {
    {"touch-begin", 3}, {"touch-move", 3}, {"touch-end", 3}, {"touch-cancel", 3}, {"tap", 1},
    {"press", 1},       {"release", 1},    {"key", 1},       {"key-down", 1},     {"key-up", 1},
    {"tilt", 1},        {"scene", 1},      {"call", 2},      {"shot", 1},         {"resize", 2}};

const std::map<std::string, Key> kKeys = {{"left", Key::Left},   {"right", Key::Right},  {"up", Key::Up},
                                          {"down", Key::Down},   {"tab", Key::Tab},      {"space", Key::Space},
                                          {"enter", Key::Enter}, {"escape", Key::Escape}};

bool number(const std::string& s, double& out) { return parseFinite(s, out); }

// The numeric arguments of an action, checked once; "" when they are fine.
std::string checkNumbers(const std::string& verb, const std::vector<std::string>& args) {
  // Needs the right number of arguments already: the parser compares the count with kArity before
  // it calls this, and actions built in code must bring the full set themselves.
  if (verb.rfind("touch-", 0) == 0) {
    long long finger = 0;
    if (!parseWhole(args[0], finger) || finger < 0 || finger > INT32_MAX)
      return "finger \"" + args[0] + "\" is not a whole number from 0 to " + std::to_string(INT32_MAX);
    // Arguments 1 and 2 are x and y. Ending or cancelling a touch needs them as well.
    for (size_t i = 1; i < 3; ++i) {
      float v = 0;
      if (!parseFloat(args[i], v)) return "\"" + args[i] + "\" is not a number within range";
    }
  }
  if (verb == "resize") {
    for (const std::string& a : args) {
      long long v = 0;
      if (!parseWhole(a, v) || v < 16 || v > 16384) return "resize takes a width and a height from 16 to 16384";
    }
  }
  if (verb == "tilt") {
    float v = 0;
    if (!parseFloat(args[0], v)) return "tilt takes a number within range, not \"" + args[0] + "\"";
  }
  return "";
}

// An object without a width or without a height has no rectangle to take the middle of, so its
// position stands in.
Vec2 centreOf(const SceneObject& o) { return o.size().x > 0 && o.size().y > 0 ? o.worldCenter() : o.position().xy(); }

json vec(Vec2 v) { return json::array({v.x, v.y}); }
json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json col(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

// The whole text must be one finite number: "+2.5" gives 2.5, while "", "2.5x" and a lone "+"
// fail. On failure out keeps its old value.
bool parseFinite(const std::string& text, double& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;  // from_chars takes no plus sign
  double v = 0;
  auto [end, ec] = port::parseDouble(b, e, v);
  // Comparing end with e refuses trailing characters, and isfinite refuses infinities and NaN,
  // which would slip through later range checks written with < and >.
  if (text.empty() || ec != std::errc() || end != e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseFloat(const std::string& text, float& out) {
  double v = 0;
  // The range is checked while the value is still a double, because converting one beyond a
  // float's range is undefined. So 1e39 is refused here, and 1e-40 by the next check, while an
  // exact 0 passes both.
  if (!parseFinite(text, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  // A value too small for a float's normal range is out of range too.
  if (v != 0 && std::fabs(v) < std::numeric_limits<float>::min()) return false;
  out = static_cast<float>(v);
  return true;
}

bool parseWhole(const std::string& text, long long& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  long long v = 0;
  // Digits that overflow a long long set ec, so they are refused and not wrapped. A fraction such
  // as "3.0" fails because parsing stops at the point, before the end of the text.
  auto [end, ec] = std::from_chars(b, e, v, 10);
  if (text.empty() || ec != std::errc() || end != e) return false;
  out = v;
  return true;
}

// Appends to out without clearing it. When a line is bad, error names it and out still holds the
// unsorted actions from the lines before, so a caller must drop them.
bool parseInputScript(const std::string& text, std::vector<ScriptedAction>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message is the line's place in the
    // text.
    ++n;
    // A comment starts with a word that starts with '#'; inside a word it is a
    // path's sibling number, as in Pond/Lily#2.
    for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
      if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))) {
        // In "2 tap Pond/Lily#2 # again" the first '#' follows a letter and stays; the second
        // follows a space, so the line is cut to "2 tap Pond/Lily#2 ".
        line.erase(hash);
        break;
      }
    // Words are split at white space with no quoting, so an object path or a call's argument
    // cannot contain a space.
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    ScriptedAction a;
    a.line = n;
    if (!number(w[0], a.at) || a.at < 0 || a.at > kMaxRunSeconds) {
      error = "line " + std::to_string(n) + ": expected a time in seconds from 0 to " +
              std::to_string(static_cast<long>(kMaxRunSeconds)) + ", got \"" + w[0] + "\"";
      return false;
    }
    if (w.size() < 2) {
      error = "line " + std::to_string(n) + ": missing action";
      return false;
    }
    a.verb = w[1];
    a.args.assign(w.begin() + 2, w.end());
    auto ar = kArity.find(a.verb);
    if (ar == kArity.end()) {
      error = "line " + std::to_string(n) + ": unknown action \"" + a.verb + "\"";
      return false;
    }
    bool ok = a.verb == "call" ? (a.args.size() == 2 || a.args.size() == 3) : a.args.size() == ar->second;
    if (!ok) {
      error = "line " + std::to_string(n) + ": \"" + a.verb + "\" takes " + std::to_string(ar->second) +
              (a.verb == "call" ? " or 3" : "") + " arguments";
      return false;
    }
    if (std::string why = checkNumbers(a.verb, a.args); !why.empty()) {
      error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
    // The prefix matches key, key-down and key-up; each has exactly one argument by now, so
    // args[0] exists.
    if (a.verb.rfind("key", 0) == 0 && !kKeys.count(a.args[0])) {
      error = "line " + std::to_string(n) + ": " + a.verb +
              " takes left, right, up, down, tab, space, enter or escape, not \"" + a.args[0] + "\"";
      return false;
    }
    out.push_back(std::move(a));
  }
  // Stable, so actions with the same time keep the order of their lines: a press and a release
  // both at 1 stay in that order.
  std::stable_sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.at < y.at; });
  return true;
}

bool applyAction(Engine& e, const ScriptedAction& a, std::string& error) {
  auto object = [&](const std::string& path) -> SceneObject* {
    SceneObject* o = e.find(path);
    if (!o) error = "line " + std::to_string(a.line) + ": no object \"" + path + "\" in scene " + e.sceneName();
    return o;
  };
  const auto& g = a.args;
  // Actions built in code (tests) come here without the script's checks.
  if (std::string why = checkNumbers(a.verb, g); !why.empty()) {
    error = "line " + std::to_string(a.line) + ": " + why;
    return false;
  }
  if (a.verb.rfind("touch-", 0) == 0) {
    long long finger = 0;
    // The results of these parses can be ignored: checkNumbers has accepted the same strings
    // above.
    parseWhole(g[0], finger);
    int f = static_cast<int>(finger);
    Vec2 p;
    parseFloat(g[1], p.x);
    parseFloat(g[2], p.y);
    if (a.verb == "touch-begin") inputDevice().pointerDown(f, p);
    if (a.verb == "touch-move") inputDevice().pointerMove(f, p);
    if (a.verb == "touch-end") inputDevice().pointerUp(f, p);
    if (a.verb == "touch-cancel") inputDevice().pointerUp(f, p, true);
  } else if (a.verb == "tap") {
    SceneObject* o = object(g[0]);
    if (!o) return false;
    Vec2 c = centreOf(*o);
    inputDevice().pointerDown(kTapFinger, c);
    inputDevice().pointerUp(kTapFinger, c);  // lands on the next frame
  } else if (a.verb == "press" || a.verb == "release") {
    SceneObject* o = object(g[0]);
    if (!o) return false;
    // The centre is worked out anew for each action, so if the object moved after the press, the
    // release lifts the finger at the new place. A release also needs its object to be found
    // still.
    Vec2 c = centreOf(*o);
    if (a.verb == "press")
      inputDevice().pointerDown(kPressFinger, c);
    else
      inputDevice().pointerUp(kPressFinger, c);
  } else if (a.verb.rfind("key", 0) == 0) {
    auto k = kKeys.find(g[0]);
    // Looked up again for actions that did not come through the parser, which is the other place
    // that checks key names.
    if (k == kKeys.end()) {
      error = "line " + std::to_string(a.line) + ": no key \"" + g[0] + "\"";
      return false;
    }
    if (a.verb == "key")
      inputDevice().keyTap(k->second);  // down now, up in the next frame
    else
      inputDevice().key(k->second, a.verb == "key-down");
  } else if (a.verb == "tilt") {
    float tilt = 0;
    parseFloat(g[0], tilt);
    inputDevice().setTiltOverride(tilt);
  } else if (a.verb == "scene") {
    // Loads at once and not at the end of the frame, so later actions due in the same step already
    // look up their objects in the new scene.
    if (!e.loadScene(g[0], &error)) return false;
  } else if (a.verb == "call") {
    SceneObject* o = object(g[0]);
    if (!o) return false;
    // The first script that has the method decides: if it refuses the argument the action fails,
    // and scripts after it are not tried. A call without a third argument passes an empty string.
    for (auto& s : o->scripts())
      if (s->type().methods.count(g[1])) {
        if (s->callMethod(g[1], g.size() > 2 ? g[2] : "")) return true;
        error = "line " + std::to_string(a.line) + ": " + g[1] + " cannot take \"" + (g.size() > 2 ? g[2] : "") + "\"";
        return false;
      }
    error = "line " + std::to_string(a.line) + ": no script on \"" + g[0] + "\" has a method \"" + g[1] + "\"";
    return false;
  } else if (a.verb == "resize") {
    // As a window resized, turned or made full screen: laid out anew on the next frame.
    long long w = 0, h = 0;
    parseWhole(g[0], w);
    parseWhole(g[1], h);
    e.resize(static_cast<int>(w), static_cast<int>(h));
  } else if (a.verb == "shot") {
    // In a run this happens before the step of the frame it is due in, so the picture does not yet
    // show what that frame makes of its touches.
    if (!e.screenshot(g[0])) {
      error = "line " + std::to_string(a.line) + ": cannot write " + g[0];
      return false;
    }
  }
  return true;
}

std::string dumpText(const json& doc, int indent) {
  // With the library's default handling, text that is not valid UTF-8 would throw here; replace
  // writes a substitute character, so a bad string cannot end the run.
  return doc.dump(indent, ' ', false, json::error_handler_t::replace);
}

json dumpState(Engine& e) {
  json doc;
  doc["scene"] = e.sceneName();
  doc["time"] = gameTime().time;
  doc["frame"] = gameTime().frameCount;
  doc["screen"] = vec(e.screenSize());
  // Holds objects as well as their image, text and audio, so a reference to a component is written
  // as the path of the object that carries it.
  std::map<const void*, std::string> owners;  // component -> object path
  json objects = json::array();
  json scripts = json::array();
  // Scripts are only collected during the walk. Their fields may refer to objects the walk has not
  // reached yet, so they are read once owners is complete.
  std::vector<std::pair<SceneObject*, Script*>> all;
  forEachObject(e.root(), [&](SceneObject& o) {
    // The root gets no entry in owners either, so a field that refers to it is written as null.
    if (&o == &e.root()) return;
    std::string path = o.path();
    owners[&o] = path;
    if (o.image) owners[o.image.get()] = path;
    if (o.text) owners[o.text.get()] = path;
    if (o.audio) owners[o.audio.get()] = path;
    json j;
    j["path"] = path;
    j["name"] = o.name();
    j["active"] = o.activeSelf();
    j["visible"] = o.activeInHierarchy();
    j["position"] = vec(o.position());
    Vec2 ls = o.lossyScale();
    // Size includes the scale of the parents, while the scale written below is the object's own.
    j["size"] = vec(Vec2{o.size().x * ls.x, o.size().y * ls.y});
    j["rotation"] = o.localRotation();
    j["scale"] = vec(o.localScale());
    if (o.text) j["text"] = o.text->text;
    if (o.image) {
      j["color"] = col(o.image->color);
      j["fill"] = o.image->fillAmount;
      j["picture"] = o.image->picture;
    } else if (o.text) {
      // An object with both an image and a text reports the image's colour.
      j["color"] = col(o.text->color);
    }
    if (o.animator) j["animation"] = o.animator->current();
    objects.push_back(std::move(j));
    for (auto& s : o.scripts()) all.emplace_back(&o, s.get());
  });
  // The casts rely on kind matching the real type of the member at addr. A new kind needs its own
  // case, or it falls through to null.
  auto value = [&](const FieldDesc& f, void* addr) -> json {
    auto ref = [&](const void* p) -> json {
      if (!p) return nullptr;
      auto it = owners.find(p);
      return it == owners.end() ? json(nullptr) : json(it->second);
    };
    // Handles name objects; a handle to a gone object dumps as null.
    auto handle = [&](uint64_t id) -> json { return ref(resolveObject(id)); };
    switch (f.kind) {
      case FieldKind::Int: return *static_cast<int*>(addr);
      case FieldKind::Float: return *static_cast<float*>(addr);
      case FieldKind::Bool: return *static_cast<bool*>(addr);
      case FieldKind::U8: return *static_cast<unsigned char*>(addr);
      case FieldKind::String: return *static_cast<std::string*>(addr);
      case FieldKind::Object: return handle(static_cast<ObjectRef*>(addr)->id());
      case FieldKind::Image: return handle(static_cast<ImageRef*>(addr)->id());
      case FieldKind::Text: return handle(static_cast<TextRef*>(addr)->id());
      case FieldKind::Player: return handle(static_cast<PlayerRef*>(addr)->id());
      case FieldKind::Clip: {
        auto* c = *static_cast<AudioClip**>(addr);
        return c ? json(c->name()) : json(nullptr);
      }
      case FieldKind::ClipArray: {
        json a = json::array();
        for (auto* c : *static_cast<std::vector<AudioClip*>*>(addr)) a.push_back(c ? json(c->name()) : json(nullptr));
        return a;
      }
      case FieldKind::ObjectArray: {
        json a = json::array();
        for (auto& o : *static_cast<std::vector<ObjectRef>*>(addr)) a.push_back(handle(o.id()));
        return a;
      }
      case FieldKind::StringArray: return *static_cast<std::vector<std::string>*>(addr);
      case FieldKind::IntArray: return *static_cast<std::vector<int>*>(addr);
      case FieldKind::FloatArray: return *static_cast<std::vector<float>*>(addr);
      case FieldKind::Vec2: return vec(*static_cast<Vec2*>(addr));
      case FieldKind::Vec3: return vec(*static_cast<Vec3*>(addr));
      case FieldKind::Vec3Array: {
        json a = json::array();
        for (const Vec3& v : *static_cast<std::vector<Vec3>*>(addr)) a.push_back(vec(v));
        return a;
      }
      case FieldKind::Color: return col(*static_cast<Color*>(addr));
      case FieldKind::Template: {
        auto* p = *static_cast<Template**>(addr);
        return p ? json(p->name) : json(nullptr);
      }
    }
    return nullptr;
  };
  for (auto [o, s] : all) {
    json j;
    j["path"] = o->path();
    j["type"] = s->type().name;
    json fields = json::object();
    for (auto& f : s->type().fields)
      if (!f.isStatic) fields[f.name] = value(f, f.address(s));
    j["fields"] = std::move(fields);
    scripts.push_back(std::move(j));
  }
  json statics = json::object();
  // Goes through every registered type, including those with no script in the scene. A type
  // without static fields gets no entry.
  for (const ScriptType* t : ScriptRegistry::instance().all())
    for (auto& f : t->fields)
      if (f.isStatic) statics[t->name][f.name] = value(f, f.address(nullptr));
  doc["objects"] = std::move(objects);
  doc["scripts"] = std::move(scripts);
  doc["statics"] = std::move(statics);
  doc["settings"] = settings().all();
  doc["log"] = log().debugLines();
  doc["problems"] = log().problems();
  json sounds = json::array();
  for (auto& p : audio().played()) sounds.push_back({{"time", p.time}, {"clip", p.clip}});
  doc["sounds"] = std::move(sounds);
  doc["links"] = platform().openedLinks();
  SceneObject* f = e.focus().current().get();
  doc["focus"] = f ? json(f->path()) : json(nullptr);
  return doc;
}

// Returns 0 when all went well, 1 when something failed, and 128 plus the signal number when
// stopped from outside. A failed action does not end the run; it is logged and the code becomes 1.
int runHeadless(Engine& e, const RunOptions& o) {
  std::vector<ScriptedAction> actions;
  if (!o.inputFile.empty()) {
    std::string text, err;
    if (!readRegularFile(o.inputFile, kMaxInputScriptBytes, text, err)) {
      log().error("cannot read input script " + o.inputFile + ": " + err);
      return 1;
    }
    if (!parseInputScript(text, actions, err)) {
      log().error(o.inputFile + ": " + err);
      return 1;
    }
  }
  std::string err;
  if (!e.loadScene(o.scene, &err)) return 1;

  OutputFile every;
  // An interval without a dump path does nothing. With both, the file is opened before the first
  // frame, so a path that cannot be written ends the run at once and not after all the frames.
  const bool everyDump = o.every > 0 && !o.dump.empty();
  if (everyDump && !every.open(o.dump, err)) {
    log().error("cannot write dump " + o.dump + ": " + err);
    return 1;
  }
  // A part of a step counts as a whole frame: 60.5 steps make 61. The small subtraction absorbs
  // rounding, so 60.00000000001 stays 60. A run of 0 seconds has no frames, and its actions all
  // run after the loop.
  long frames = static_cast<long>(std::ceil(o.seconds / kHeadlessStep - 1e-9));
  size_t next = 0;
  double nextEvery = o.every;
  int code = 0;
  for (long f = 1; f <= frames && !stopSignal(); ++f) {
    // The time at the end of this frame, multiplied out from f so that rounding errors do not add
    // up. With a step of 0.1, an action at 0.25 would be applied before the third step, the one
    // that ends at 0.3.
    double t = f * kHeadlessStep;
    while (next < actions.size() && actions[next].at <= t + 1e-9) {
      if (!applyAction(e, actions[next], err)) {
        log().error((o.inputFile.empty() ? std::string("input") : o.inputFile) + ": " + err);
        code = 1;
      }
      ++next;
    }
    e.step(static_cast<float>(kHeadlessStep));
    if (o.drawEachFrame) e.render();
    // Ends only the stepping: the remaining actions, the final shot and the dump still follow.
    if (platform().quitRequested()) break;
    if (everyDump && t + 1e-9 >= nextEvery) {
      every.write(dumpText(dumpState(e)) + "\n");
      // Moves on from the planned time, not from t, so late dumps do not push back the next ones.
      // With a step of 0.1 and an interval of 0.25 they would come at 0.3, 0.5, 0.8 and 1.0. An
      // interval shorter than a step gives one dump a frame.
      nextEvery += o.every;
    }
  }
  if (int sig = stopSignal()) {
    // Stopped from outside: end at once, cleanly; settings are saved on the way out.
    log().warn("stopped by signal " + std::to_string(sig));
    every.abandon();
    // The shell's convention for a process ended by a signal, so SIGTERM, 15, gives 143. The
    // remaining actions, the shot and the final dump are skipped.
    return 128 + sig;
  }
  // Actions at or after the end still run (a final shot or call).
  for (; next < actions.size(); ++next)
    if (!applyAction(e, actions[next], err)) {
      // No step follows these actions, so the game gets no frame in which to answer a touch or
      // key; a call, scene or shot takes effect directly.
      log().error(err);
      code = 1;
    }
  if (!o.shot.empty() && !e.screenshot(o.shot)) code = 1;
  if (!o.dump.empty()) {
    // With an interval the file already holds one document per dump and is only completed, with no
    // extra one for the final state. Otherwise the state is written once, after the late actions
    // and the shot.
    const bool written = everyDump ? every.commit(err) : writeOutput(o.dump, dumpText(dumpState(e), 1) + "\n", err);
    if (!written) {
      log().error("cannot write dump " + o.dump + ": " + err);
      code = 1;
    }
  }
  return code;
}

}  // namespace pw
