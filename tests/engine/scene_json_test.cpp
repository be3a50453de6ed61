// How scene files are written: short lists on one line, long ones filled,
// keys in the order written; and every shipped scene is written so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene/scene_json.h"

namespace {

// Feeds JSON text and built documents to the scene formatter and compares the result character by
// character, by line width or by parsed value. Formatting goes from text to text through
// formatSceneText, which reports failure through its error string, or straight from a document
// through formatSceneJson. The last test applies the same formatter to the files on disk, so a
// change of layout rules also requires those files to be rewritten.
TEST(SceneJson, ShortListsStayOnOneLineAndKeysKeepTheirOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"name": "A", "pos": [960, 540, 0], "active": false})",
       "{\n \"name\": \"A\",\n \"pos\": [960, 540, 0],\n \"active\": false\n}\n"},
      // Points and keys [time, value] are plain too; objects are not.
      {R"({"points": [[0, 0], [1.5, 2]], "list": [{"a": 1}], "e": [], "o": {}})",
       "{\n \"points\": [[0, 0], [1.5, 2]],\n \"list\": [\n  {\n   \"a\": 1\n  }\n ],\n \"e\": [],\n \"o\": {}\n}\n"},
      {R"({"w": "caf\u00e9", "n": null})", "{\n \"w\": \"café\",\n \"n\": null\n}\n"},
  };
  for (auto& c : cases) {
    std::string out, error;
    ASSERT_TRUE(pw::formatSceneText("f.json", c.in, out, error)) << error;
    EXPECT_EQ(out, c.out) << c.in;
    std::string again;
    ASSERT_TRUE(pw::formatSceneText("f.json", out, again, error));
    EXPECT_EQ(again, out) << "formatting a formatted file changes nothing";
  }
}

TEST(SceneJson, ALongListIsFilledWithinTheLineWidth) {
  nlohmann::ordered_json doc;
  // Each entry takes 14 characters with its quotes, comma and space. At about 8 a line, 137
  // entries need some 18 lines, well under the limit of 25, whereas one per line would far exceed
  // it.
  for (int i = 0; i < 137; ++i) doc["words"].push_back("words/" + std::to_string(1000 + i));
  const std::string out = pw::formatSceneJson(doc);
  std::istringstream lines(out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), pw::kSceneLineWidth) << line;
    ++count;
  }
  EXPECT_LT(count, 25) << "137 entries, some 8 a line";
  EXPECT_EQ(nlohmann::ordered_json::parse(out), doc);
}

TEST(SceneJson, ATextThatIsNotStrictJsonIsRefused) {
  std::string out, error;
  EXPECT_FALSE(pw::formatSceneText("f.json", "{\"a\": 1,\n \"a\": 2}", out, error));
  // rfind from position 0 tests for a prefix. The reported line is 2, where the second "a" stands,
  // not the first.
  EXPECT_EQ(error.rfind("f.json:2: key \"a\" is written twice", 0), 0u) << error;
}

TEST(SceneJson, EveryShippedSceneIsWrittenSo) {
  const std::filesystem::path dir = std::filesystem::path(POLLYWICK_SOURCE_DIR) / "resources" / "scenes";
  int files = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".json") continue;
    ++files;
    // Binary mode keeps line endings as stored, so the comparison covers every byte.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string out, error;
    ASSERT_TRUE(pw::formatSceneText(e.path().string(), s.str(), out, error)) << error;
    EXPECT_TRUE(out == s.str()) << e.path().string() << " is not written as scene files are: run "
                                << "scene_json on it (built under tools/scene_json)";
  }
  // Guards against passing without having checked anything, should the folder be found nearly
  // empty.
  EXPECT_GT(files, 14);
}

}  // namespace
