// The real program on its command line: exit codes, messages, and the
// headless runner's dump files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/engine/util.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string out, err;
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Cli : ::testing::Test {
  fs::path dir = makeTempDir();
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  Result run(const std::vector<std::string>& args) {
    std::string cmd = quoted(POLLYWICK_BINARY);
    for (auto& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted(file("out.txt")) + " 2>" + quoted(file("err.txt")) + " </dev/null";
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testutil::readFile(file("out.txt"));
    r.err = testutil::readFile(file("err.txt"));
    return r;
  }
};

TEST_F(Cli, ABadCommandLinePrintsTheUsageAndExitsTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--seconds", "1"}, "--headless"},
      {{"--headless", "--scene"}, "--scene"},
      {{"--headless", "--size", "12x"}, "--size"},
      {{"--headless", "--every", "0"}, "--every"},
  };
  for (auto& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args[0] << "\n" << r.err;
    EXPECT_NE(r.err.find("usage: pollywick"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

TEST_F(Cli, AMissingSceneOrBadInputExitsOneAndSaysWhichFile) {
  Result r = run({"--headless", "--scene", "NoSuchScene", "--seconds", "0.1", "--settings", file("s.ini")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("scenes/NoSuchScene.json"), std::string::npos) << r.err;

  std::ofstream(file("input.txt")) << "0.1 tap Canvas/Top/FlagEs\n0.2 wiggle\n";
  r = run({"--headless", "--scene", "MainMenu", "--seconds", "0.5", "--input", file("input.txt"), "--settings",
           file("s.ini")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("input.txt: line 2:"), std::string::npos) << r.err;
}

TEST_F(Cli, AWindowRunPlaysAnInputScriptAndCountsItsObjects) {
  std::ofstream(file("input.txt")) << "0.2 tap Canvas/Top/FlagEs\n";
  Result r = run({"--windowed", "--size", "640x360", "--scene", "MainMenu", "--until", "0.6", "--input",
                  file("input.txt"), "--settings", file("s.ini"), "--stats", file("stats.json")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(testutil::readFile(file("s.ini")).find("LANGUAGE=2\n"), std::string::npos) << "the flag was touched";
  nlohmann::json st = nlohmann::json::parse(testutil::readFile(file("stats.json")));
  EXPECT_GT(st["objects"].get<int>(), 10);

  std::ofstream(file("bad.txt")) << "0.1 wiggle\n";
  r = run({"--windowed", "--size", "640x360", "--scene", "MainMenu", "--until", "0.3", "--input", file("bad.txt"),
           "--settings", file("s.ini")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("bad.txt: line 1:"), std::string::npos) << r.err;
}

TEST_F(Cli, AHeadlessRunWritesAValidDumpAndItsOwnSettings) {
  Result r = run({"--headless", "--scene", "MainMenu", "--seconds", "1", "--dump", file("dump.json"), "--settings",
                  file("s.ini")});
  ASSERT_EQ(r.code, 0) << r.err;
  nlohmann::json d = nlohmann::json::parse(testutil::readFile(file("dump.json")));
  EXPECT_EQ(d["scene"], "MainMenu");
  EXPECT_EQ(d["time"], 1.0);
  EXPECT_EQ(d["frame"], 64);
  EXPECT_EQ(d["screen"], nlohmann::json({1920, 1080}));
  EXPECT_FALSE(d["objects"].empty());
  EXPECT_TRUE(d["problems"].empty()) << d["problems"].dump();
  // The store the run used is the file it was given.
  std::string stored = testutil::readFile(file("s.ini"));
  ASSERT_FALSE(d["settings"].empty());
  for (auto& [key, value] : d["settings"].items())
    EXPECT_NE(stored.find(key + "=" + value.dump() + "\n"), std::string::npos) << key << " in\n" << stored;
  EXPECT_FALSE(fs::exists(file("dump.json.tmp")));
}

TEST_F(Cli, EveryWritesOneJsonDocumentPerLine) {
  Result r = run({"--headless", "--scene", "MainMenu", "--seconds", "1", "--dump", file("dump.jsonl"), "--every",
                  "0.25", "--settings", file("s.ini")});
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(testutil::readFile(file("dump.jsonl")));
  std::vector<double> times;
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json d = nlohmann::json::parse(line);  // throws, and fails the test, if a line is not a document
    EXPECT_EQ(d["scene"], "MainMenu");
    times.push_back(d["time"]);
  }
  EXPECT_EQ(times, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

}  // namespace
