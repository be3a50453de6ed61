// Scene files: resources/scenes/NAME.json describe a tree of objects with
// their components, scripts, field values and button bindings. Templates
// (prefabs) are subtrees kept as data and built on demand; shared templates
// come from the files a scene imports.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pw {

class SceneObject;

struct Prefab {
  std::string name;
  std::string file;
  nlohmann::json def;
};

struct SceneData {
  std::string name;
  std::string file;
  std::vector<std::unique_ptr<Prefab>> prefabs;
  const Prefab* prefab(const std::string& n) const;
};

class SceneLoader {
 public:
  // Reads and checks the file, builds its objects under root. On failure
  // nothing is added and error holds "file:line: what".
  static bool load(const std::string& name, SceneObject& root, SceneData& data, std::string& error);
  // Builds a template's objects under parent; fields resolve inside the new
  // subtree first, then in the scene.
  static SceneObject* build(const Prefab& prefab, SceneObject& parent, SceneObject& sceneRoot, const SceneData& data,
                            std::string& error);
  // How many children an instance of the template starts with.
  static size_t childCount(const Prefab& prefab, const SceneData& data);
  // Every scene file name under the resource roots.
  static std::vector<std::string> sceneNames();
};

}  // namespace pw
