// Scene files: resources/scenes/NAME.json describe a tree of objects with
// their components, scripts, field values and button bindings. Templates
// (templates) are subtrees kept as data and built on demand; shared templates
// come from the files a scene imports. Every key is checked: an unknown key
// or value is a load error naming the file and the line it is written on.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace pw {

class SceneObject;

// One file read for a scene, kept for as long as the scene runs so templates
// are built from memory. Imported files are shared by every scene that
// imports them and read again only when they change on disk.
struct SceneSource {
  std::string file;
  std::string text;
  nlohmann::json doc;
  mutable bool checked = false;  // its templates passed the key checks
  // The line of the key (or array element) at a JSON pointer such as
  // "/objects/3/image/fit", else of its nearest enclosing value. The map is
  // made on the first question: only a failing load asks.
  int line(std::string_view pointer) const;

 private:
  mutable std::unordered_map<std::string, int> lines_;
  mutable bool mapped_ = false;
};

struct Template {
  std::string name;
  const SceneSource* source = nullptr;
  std::string pointer;  // where the template is written in its file
  const nlohmann::json* def = nullptr;
};

struct SceneData {
  std::string name;
  std::string file;
  std::vector<std::shared_ptr<const SceneSource>> sources;
  std::vector<std::unique_ptr<Template>> templates;
  const Template* findTemplate(const std::string& n) const;
};

class SceneLoader {
 public:
  // Reads and checks the file, builds its objects under root. On failure
  // nothing is added and error holds "file:line: what".
  static bool load(const std::string& name, SceneObject& root, SceneData& data, std::string& error);
  // Builds a template's objects under parent; fields resolve inside the new
  // subtree first, then in the scene.
  static SceneObject* build(const Template& tpl, SceneObject& parent, SceneObject& sceneRoot, const SceneData& data,
                            std::string& error);
  // How many children an instance of the template starts with.
  static size_t childCount(const Template& tpl, const SceneData& data);
  // Every scene file name under the resource roots.
  static std::vector<std::string> sceneNames();
};

}  // namespace pw
