// The real program on its command line: exit codes, messages, and the
// headless runner's dump files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

using Result = testutil::Ran;

struct Cli : ::testing::Test {
  fs::path dir = makeTempDir();
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  Result run(std::vector<std::string> args) {
    args.insert(args.begin(), POLLYWICK_BINARY);
    return testutil::runProgram(args, dir.string());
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
      // Run lengths that would never end or never start.
      {{"--headless", "--seconds", "inf"}, "--seconds"},
      {{"--headless", "--seconds", "1e18"}, "--seconds"},
      {{"--headless", "--seconds", "1e300"}, "--seconds"},
      {{"--headless", "--seconds", "1e12"}, "--seconds"},
      {{"--frames", "1e300"}, "--frames"},
      {{"--frames", "0.5"}, "--frames"},
      {{"--until", "inf"}, "--until"},
      // An option is never taken as another's value; seeds are decimal.
      {{"--headless", "--scene", "--settings", "s.ini"}, "--scene"},
      {{"--headless", "--seed", "0x10"}, "--seed"},
      {{"--software", "--accelerated"}, "--accelerated"},
      // A kiosk is always full screen; a window is one or the other.
      {{"--kiosk", "--windowed"}, "--kiosk"},
      {{"--fullscreen", "--windowed"}, "--windowed"},
      {{"--windowed", "--fullscreen"}, "--fullscreen"},
      // The headless runner runs a named scene, and --every shapes a dump.
      {{"--headless", "--seconds", "1"}, "--scene"},
      {{"--headless", "--scene", "MainMenu", "--every", "1"}, "--dump"},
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

// Left to itself the app takes GL unless GL is a software rasteriser, and
// remembers what it found for the next start on the same display; either flag
// forces a path; the log and the stats say which and why.
TEST_F(Cli, TheRendererIsChosenByItselfOrForcedAndTheLogSaysWhy) {
  const std::string cache = file("cache");
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  struct Case {
    const char* what;
    std::vector<std::string> flags;
    const char* because;  // in the stated reason; null: what GL turns out to be decides
    bool remembered;      // decided from the last look at GL, when that found a software rasteriser
  } cases[] = {
      {"by itself, first", {}, nullptr, false},
      {"by itself, again", {}, nullptr, true},
      {"forced to GL", {"--accelerated"}, "--accelerated", false},
      {"forced to software", {"--software"}, "--software", false},
      {"by itself, on another display", {}, nullptr, false},
  };
  bool cpuGlSeen = false;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "by itself, on another display")
      std::ofstream(cache + "/pollywick/gl-renderer") << "x11 DISPLAY=:99\nllvmpipe\n";
    std::vector<std::string> args{"--windowed", "--size",     "320x200",     "--frames", "1",
                                  "--verbose",  "--settings", file("s.ini"), "--stats",  file("stats.json")};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Result r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json st = nlohmann::json::parse(testutil::readFile(file("stats.json")));
    const std::string choice = st["renderer_choice"], driver = st["renderer"];
    EXPECT_NE(r.err.find("renderer: " + driver + " (" + choice + ")"), std::string::npos) << r.err;
    // Without any GL (or with one that fails) every path ends in software.
    const bool noGl = choice.find("no accelerated renderer") != std::string::npos;
    const bool cpuGl = choice.find("a software rasteriser") != std::string::npos;
    const bool remembered = choice.find("when last looked at") != std::string::npos;
    if (c.flags.empty() && !remembered) cpuGlSeen = cpuGl;
    EXPECT_EQ(remembered, c.remembered && cpuGlSeen) << choice;
    const bool statesCause = !c.because || noGl || choice.find(c.because) != std::string::npos;
    EXPECT_TRUE(statesCause) << choice;
    const bool wantAccelerated =
        !noGl && (c.flags == std::vector<std::string>{"--accelerated"} || (c.flags.empty() && !cpuGl));
    EXPECT_EQ(st["accelerated"].get<bool>(), wantAccelerated) << choice;
  }
}

TEST_F(Cli, BadInputScriptsAndSourcesExitOneWithTheReason) {
  struct Case {
    const char* what;
    std::string input;  // a script's text, or the path to read
    bool isPath;
    const char* mentions;
  } cases[] = {
      {"a position past float range", "0 touch-begin 1 1e39 5\n", false, "line 1: \"1e39\""},
      {"a position below float range", "0 touch-begin 1 1e-45 5\n", false, "line 1: \"1e-45\""},
      {"a finger past int range", "0 touch-begin 3000000000 5 5\n", false, "line 1: finger"},
      {"a finger that is not whole", "0 touch-begin 1.5 5 5\n", false, "line 1: finger"},
      {"a tilt past float range", "0 tilt 1e39\n", false, "line 1: tilt"},
      {"a time past a day", "1e12 tap Canvas\n", false, "line 1: expected a time"},
      {"a folder", "", true, "folder"},
      {"a device", "/dev/zero", true, "not a regular file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string input = c.input;
    if (!c.isPath) std::ofstream(file("input.txt")) << c.input;
    if (c.isPath && input.empty()) input = dir.string();
    Result r = run({"--headless", "--scene", "MainMenu", "--seconds", "0.1", "--input",
                    c.isPath ? input : file("input.txt"), "--settings", file("s.ini")});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

TEST_F(Cli, ADumpThatCannotBeWrittenLeavesNoTemporaryBehind) {
  fs::create_directory(file("dump.json"));  // the rename onto it fails
  Result r = run({"--headless", "--scene", "MainMenu", "--seconds", "0.1", "--dump", file("dump.json"), "--settings",
                  file("s.ini")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write dump"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(file("dump.json.tmp")));
}

// timeout(1) and a desktop's logout stop the app with a signal: it ends at
// the next frame, saving its settings, in both modes.
TEST_F(Cli, StopSignalsEndARunPromptlyAndCleanly) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    fs::remove(file("s.ini"));
    std::vector<std::string> args{POLLYWICK_BINARY, "--headless", "--scene",    "MainMenu",
                                  "--seconds",      "3600",       "--settings", file("s.ini")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // Once the menu has started (it counts itself in the settings), stop it.
    for (int waited = 0; waited < 400 && !fs::exists(file("s.ini")); ++waited) usleep(50 * 1000);
    usleep(100 * 1000);
    kill(pid, sig);
    int status = 0;
    for (int waited = 0; waited < 100 && waitpid(pid, &status, WNOHANG) == 0; ++waited) usleep(50 * 1000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "still running 5 s after the signal";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of on its own";
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_NE(testutil::readFile(file("s.ini")).find("RATE_COUNT=1"), std::string::npos);
  }
}

TEST_F(Cli, KioskModeIsAcceptedAndExplainedInTheHelp) {
  Result help = run({"--help"});
  ASSERT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--kiosk"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Quit"), std::string::npos) << help.out;
  Result r = run({"--headless", "--kiosk", "--scene", "ParentalScreen", "--seconds", "0.5", "--dump", file("d.json"),
                  "--settings", file("s.ini")});
  ASSERT_EQ(r.code, 0) << r.err;
  nlohmann::json d = nlohmann::json::parse(testutil::readFile(file("d.json")));
  bool quitShown = false;
  for (auto& o : d["objects"])
    if (o.value("path", "") == "Canvas/Quit") quitShown = o.value("active", true);
  EXPECT_FALSE(quitShown);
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
