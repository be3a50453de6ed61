// How scene files are written: one key a line, indented by one space, and a
// list of plain values (numbers, names, short pairs) on one line while it
// fits, else filled line by line. tools/scene_json writes the files so, and
// a test keeps them so.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace pw {

inline constexpr size_t kSceneLineWidth = 120;

// The file's text for a document read keeping its key order.
std::string formatSceneJson(const nlohmann::ordered_json& doc);

// The same for a file's text; false, with error "file:line: what", when it is
// not strict JSON.
bool formatSceneText(const std::string& file, const std::string& text, std::string& out, std::string& error);

}  // namespace pw
