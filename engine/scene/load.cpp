// Scene files on disk: reading and keeping them, imports and templates, the
// line of every key, and the loader's entry points.
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/core/tree.h"
#include "engine/platform/files.h"
#include "engine/platform/json_lines.h"
#include "engine/scene/builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/schema.h"
#include "pollywick/json_file.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/script.h"

namespace fs = std::filesystem;

namespace pw {

// Names in the list are unique, since readTemplates drops an older entry before adding one of the
// same name. Null means there is no such template; otherwise the pointer lasts as long as the
// entry stays in templates.
const Template* SceneData::findTemplate(const std::string& n) const {
  for (auto& p : templates)
    if (p->name == n) return p.get();
  return nullptr;
}

namespace {

int lineAt(const std::string& text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// Scene files are written by people: a few thousand lines. Anything far past
// these is damage, refused before the parser or any recursion meets it.
constexpr size_t kMaxSceneBytes = 16u << 20;
constexpr int kMaxJsonDepth = 512;

// The position where brackets first nest deeper than the limit, or npos.
size_t tooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" does not end the string and brackets after
      // it still count as text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::string::npos;
}

std::shared_ptr<SceneSource> parseSource(const std::string& path) {
  auto s = std::make_shared<SceneSource>();
  s->file = path;
  std::string why;
  if (!readRegularFile(path, kMaxSceneBytes, s->text, why))
    throw Failure{path + ": cannot read the scene file (" + why + ")"};
  if (size_t at = tooDeep(s->text); at != std::string::npos)
    throw Failure{path + ":" + std::to_string(lineAt(s->text, at)) + ": objects nest too deep"};
  std::string error;
  if (!parseJsonStrict(path, s->text, s->doc, error)) throw Failure{error};
  return s;
}

const SceneSource& readSource(const std::string& path, SceneData& data) {
  data.sources.push_back(parseSource(path));
  return *data.sources.back();
}

// Shared files are imported by every game: parsed and checked once, and
// again only when the file changes.
const SceneSource& readShared(const std::string& path, SceneData& data) {
  struct Entry {
    std::shared_ptr<SceneSource> source;
    fs::file_time_type time;
    uintmax_t size;
  };
  static std::mutex mutex;
  static std::map<std::string, Entry> cache;
  std::error_code ec, ec2;
  // Time and size are taken before the file is read: should it change in between, the entry
  // carries the older values and the next load sees a mismatch and parses again.
  auto time = fs::last_write_time(path, ec);
  auto size = fs::file_size(path, ec2);
  // Held through the parse too, so two threads wanting the same file do not parse it side by side.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(path);
  if (ec || ec2 || it == cache.end() || it->second.time != time || it->second.size != size) {
    auto s = parseSource(path);
    if (ec || ec2)
      cache.erase(path);
    else
      cache[path] = {s, time, size};
    data.sources.push_back(std::move(s));
  } else {
    // Sharing the pointer keeps the source alive for this scene even after a changed file replaces
    // the cache entry. The raw pointers in Template rely on that.
    data.sources.push_back(it->second.source);
  }
  return *data.sources.back();
}

void readTemplates(const SceneSource& src, SceneData& data, std::set<std::string>& seen, int depth, bool scene);

void importFile(const std::string& name, const Site& from, const KeyPath& at, SceneData& data,
                std::set<std::string>& seen, int depth) {
  // The name is marked before the file is read, so files that import each other end here, and a
  // file reached by two routes is read once.
  if (seen.count(name)) return;
  seen.insert(name);
  // The scene's own imports come in at depth 0, so a chain of nine files passes and the tenth, at
  // depth 9, fails.
  if (depth > 8) from.fail(at, "imports nest too deep");
  std::string file = findResource("scenes/" + name, {".json"});
  if (file.empty()) from.fail(at, "imported file scenes/" + name + ".json not found");
  readTemplates(readShared(file, data), data, seen, depth + 1, false);
}

// The file's own keys; a scene has objects, a shared file only templates.
void readTemplates(const SceneSource& src, SceneData& data, std::set<std::string>& seen, int depth, bool scene) {
  Site site{{Layer{&src.doc, &src, "", {}, false}}, ""};
  if (!src.doc.is_object()) site.fail({}, "a scene file is a JSON object");
  Reader r(src.doc, site, {}, scene ? schema::kSceneFile.keys : schema::kSharedFile.keys);
  const json* imports = r.take("imports");
  const json* templates = r.take("templates");
  const json* objects = scene ? r.take("objects") : nullptr;
  r.finish();
  if (scene && (!objects || !objects->is_array()))
    site.fail(KeyPath{} / "objects", "a scene file needs an \"objects\" list");
  // Imports go first so that the file's own templates, added afterwards, take the place of
  // imported ones. Among imports, a later file wins over an earlier one.
  if (imports) {
    if (!imports->is_array()) r.fail("imports", "\"imports\" needs a list of file names");
    for (int i = 0; i < static_cast<int>(imports->size()); ++i) {
      const json& n = (*imports)[static_cast<size_t>(i)];
      if (!n.is_string())
        site.fail(KeyPath{} / "imports" / i, "an import is a file name such as \"shared/result_layer\"");
      importFile(n.get<std::string>(), site, KeyPath{} / "imports" / i, data, seen, depth);
    }
  }
  if (templates) {
    if (!templates->is_object()) r.fail("templates", "\"templates\" needs an object of named templates");
    for (auto it = templates->begin(); it != templates->end(); ++it) {
      if (!it->is_object()) site.fail(KeyPath{} / "templates" / it.key(), "a template is an object");
      auto p = std::make_unique<Template>();
      p->name = it.key();
      p->source = &src;
      p->pointer = "/templates/" + escapePointer(it.key());
      // Points into the parsed document, so it holds as long as the source does, and data.sources
      // keeps that alive.
      p->def = &*it;
      // A scene's own template of a name replaces an imported one.
      std::erase_if(data.templates, [&](auto& q) { return q->name == p->name; });
      data.templates.push_back(std::move(p));
    }
  }
}

}  // namespace

int SceneSource::line(std::string_view pointer) const {
  if (!mapped_) {
    mapJsonLines(text, lines_);
    mapped_ = true;
  }
  return lineIn(lines_, pointer);
}

// Follows the path through each layer from the last to the first. A layer holding all of it gives
// the line; failing that, the layer that follows it furthest does. If image/fit is missing
// everywhere but one layer has image, the answer is the line of that image.
std::string Site::where(const KeyPath& p) const {
  const Layer* best = nullptr;
  std::string bestPtr;
  int bestDepth = -1;
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const json* cur = it->def;
    std::string ptr = it->ptr;
    int d = 0;
    for (; d < p.n && cur; ++d) {
      const Step& s = p.steps[static_cast<size_t>(d)];
      const json* next = nullptr;
      // A script step is matched by type, not by place: an entry is a bare name or an object with
      // a type. In ["A", {"type": "B"}] the step B finds the second entry and adds /1 to the
      // pointer.
      if (s.scriptType && cur->is_array()) {
        for (size_t i = 0; i < cur->size() && !next; ++i) {
          const json& e = (*cur)[i];
          const json* type = e.is_object() && e.contains("type") ? &e["type"] : &e;
          if (type->is_string() && type->get_ref<const std::string&>() == s.key) {
            next = &e;
            ptr += "/" + std::to_string(i);
          }
        }
      } else if (s.index >= 0 && cur->is_array() && static_cast<size_t>(s.index) < cur->size()) {
        next = &(*cur)[static_cast<size_t>(s.index)];
        ptr += "/" + std::to_string(s.index);
      } else if (!s.scriptType && s.index < 0 && cur->is_object()) {
        auto f = cur->find(std::string(s.key));
        if (f != cur->end()) {
          next = &*f;
          ptr += "/" + escapePointer(s.key);
        }
      }
      if (!next) break;
      cur = next;
    }
    if (d == p.n) return it->src->file + ":" + std::to_string(it->src->line(ptr));
    // Strictly greater, so on a tie the later layer is kept. Starting from -1 lets a layer that
    // matches no step still be chosen, which leaves best null just when there are no layers.
    if (d > bestDepth) {
      bestDepth = d;
      best = &*it;
      bestPtr = ptr;
    }
  }
  if (!best) return "scene";
  return best->src->file + ":" + std::to_string(best->src->line(bestPtr));
}

// Does not return, and callers count on that: importFile goes on to use the file it looked up, and
// readTemplates the value it has just checked.
void Site::fail(const KeyPath& p, const std::string& what) const {
  throw Failure{where(p) + ": " + (name.empty() ? "" : "object \"" + name + "\": ") + what};
}

bool SceneLoader::load(const std::string& name, SceneObject& root, SceneData& data, std::string& error) {
  data = SceneData{};
  data.name = name;
  // A name with a slash, backslash or dot is not looked up, which keeps the search to files
  // directly in scenes/. It ends in the same error as a file that is not there.
  bool safeName = !name.empty() && name.find_first_of("/\\.") == std::string::npos;
  data.file = safeName ? findResource("scenes/" + name, {".json"}) : "";
  if (data.file.empty()) {
    error = "scene \"" + name + "\": no file scenes/" + name + ".json in " + resourceRoots();
    return false;
  }
  size_t before = root.childCount();
  try {
    const SceneSource& src = readSource(data.file, data);
    std::set<std::string> seen;
    readTemplates(src, data, seen, 0, true);
    Builder b(data, root);
    // Every template is checked where it is written, used or not.
    for (auto& p : data.templates)
      if (!p->source->checked) b.checkTree(Layer{p->def, p->source, p->pointer, p->name, false});
    // Set after all the checks have passed: if one throws, no new flag is set and the next load
    // checks again. Cached sources carry the flag into later scenes, which then skip the check.
    for (auto& s : data.sources) s->checked = true;
    // On a const document this lookup needs the key to exist. readTemplates has made sure of that,
    // and that it is a list.
    const json& objects = src.doc["objects"];
    // Build into the real root so paths resolve, but take it all back on failure.
    try {
      for (size_t i = 0; i < objects.size(); ++i) {
        Expansion ex;
        b.expand(Layer{&objects[i], &src, "/objects/" + std::to_string(i), {}, false}, ex);
        SceneTree::addChild(root, b.build(std::move(ex), nullptr));
      }
      b.finish();
    } catch (...) {
      while (root.childCount() > before) SceneTree::detach(root, root.child(root.childCount() - 1));
      throw;
    }
  } catch (const Failure& f) {
    error = f.message;
    return false;
  } catch (const json::exception& e) {
    error = data.file + ": bad value in scene file: " + e.what();
    return false;
  }
  return true;
}

SceneObject* SceneLoader::build(const Template& tpl, SceneObject& parent, SceneObject& sceneRoot, const SceneData& data,
                                std::string& error) {
  Builder b(data, sceneRoot);
  try {
    Expansion ex;
    b.expand(Layer{tpl.def, tpl.source, tpl.pointer, tpl.name, true}, ex);
    // Added to the parent before finish runs, as in load. If finish throws, the object is taken
    // out again and the caller gets null with error set.
    SceneObject* obj = SceneTree::addChild(parent, b.build(std::move(ex), nullptr));
    try {
      b.finish();
    } catch (...) {
      SceneTree::detach(parent, obj);
      throw;
    }
    return obj;
  } catch (const Failure& f) {
    error = f.message;
  } catch (const json::exception& e) {
    error = (tpl.source ? tpl.source->file : std::string("scene")) + ": template \"" + tpl.name + "\": " + e.what();
  }
  return nullptr;
}

size_t SceneLoader::childCount(const Template& tpl, const SceneData& data) {
  // A template built on another keeps its base's children unless it lists its own.
  const json* def = tpl.def;
  for (int depth = 0; depth <= 8 && def && def->is_object(); ++depth) {
    // The nearest list wins, even an empty one: a template with "children": [] counts 0 though its
    // base has three.
    if (def->contains("children") && (*def)["children"].is_array()) return (*def)["children"].size();
    if (!def->contains("template") || !(*def)["template"].is_string()) return 0;
    const Template* base = data.findTemplate((*def)["template"].get<std::string>());
    def = base ? base->def : nullptr;
  }
  return 0;
}

std::vector<std::string> SceneLoader::sceneNames() {
  // A set, so a scene found under two roots is listed once and the names come back sorted.
  std::set<std::string> names;
  std::error_code ec;
  for (auto& root : resourceDirs()) {
    fs::path dir = fs::path(root) / "scenes";
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".json") names.insert(e.path().stem().string());
  }
  return {names.begin(), names.end()};
}

}  // namespace pw
