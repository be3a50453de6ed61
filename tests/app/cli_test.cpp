// The real program on its command line: exit codes, messages, and the
// headless runner's dump files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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
  // env: what env(1) changes, such as "-u DISPLAY LANG=C". Windows open on
  // SDL's offscreen driver unless a test says otherwise.
  Result run(std::vector<std::string> args, const std::string& env = "SDL_VIDEODRIVER=offscreen") {
    std::vector<std::string> argv{"env"};
    std::istringstream words(env);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.push_back(POLLYWICK_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    return testutil::runProgram(argv, dir.string());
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
      {{"--headless", "--texture-budget", "0"}, "--texture-budget"},
      {{"--headless", "--texture-budget", "lots"}, "--texture-budget"},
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

// Exit code 1 is for a well-formed command line whose files are missing or bad, as opposed to 2
// for a bad command line.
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
  // Asserted because the files read below may not exist after a failed run.
  ASSERT_EQ(r.code, 0) << r.err;
  // The tap at 0.2 s falls well before the end at 0.6 s, and the stored language shows that it
  // landed. The newline in the search keeps a value such as 20 from matching.
  EXPECT_NE(testutil::readFile(file("s.ini")).find("LANGUAGE=2\n"), std::string::npos) << "the flag was touched";
  nlohmann::json st = nlohmann::json::parse(testutil::readFile(file("stats.json")));
  EXPECT_GT(st["objects"].get<int>(), 10);

  // A bad script must fail in a window just as it does headless.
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
    bool fullCache = false;
  } cases[] = {
      {"by itself, first", {}, nullptr, false},
      {"by itself, again", {}, nullptr, true},
      {"forced to GL", {"--accelerated"}, "--accelerated", false},
      {"forced to software", {"--software"}, "--software", false},
      {"by itself, on another display", {}, nullptr, false},
      // GL's shader cache dies of SIGBUS on a full disk (under the sanitizers,
      // exits 1): in the probe's child, not here.
      {"by itself, with a full cache folder", {}, "the GL probe", false, true},
  };
  bool cpuGlSeen = false;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "by itself, on another display")
      std::ofstream(cache + "/pollywick/gl-renderer") << "x11 DISPLAY=:99\nllvmpipe\n";
    std::optional<testutil::FullFolder> full;
    if (c.fullCache) {
      full.emplace(file("full-cache"));
      if (full->mayBeMissing()) continue;
      ASSERT_TRUE(full->mounted()) << full->why();
      setenv("XDG_CACHE_HOME", full->path().c_str(), 1);
    }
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
        !noGl && !c.fullCache && (c.flags == std::vector<std::string>{"--accelerated"} || (c.flags.empty() && !cpuGl));
    EXPECT_EQ(st["accelerated"].get<bool>(), wantAccelerated) << choice;
    if (c.fullCache) setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  }
}

// On the accelerated path an overlay's pictures are packed into an atlas at
// the sizes its picture particles take. A puff whose one particle is a plain
// strip has none of those: it needs no atlas, not every picture rasterised at
// the largest size there is (a 64 MiB texture here, 200 MiB over the balloons,
// for a moment each time one was popped). Seed 1 makes that strip.
TEST_F(Cli, APuffOfStripsOnTheAcceleratedPathRasterisesNoPictures) {
  Result r = run({"--windowed", "--size", "320x200", "--accelerated", "--scene", "TestScenePuffOfOne", "--seed", "1",
                  "--until", "0.6", "--settings", file("s.ini"), "--stats", file("stats.json")},
                 std::string("SDL_VIDEODRIVER=offscreen POLLYWICK_RESOURCES=") + POLLYWICK_TEST_FIXTURES);
  ASSERT_EQ(r.code, 0) << r.err;
  nlohmann::json st = nlohmann::json::parse(testutil::readFile(file("stats.json")));
  ASSERT_TRUE(st["accelerated"].get<bool>()) << st["renderer_choice"];
  EXPECT_LT(st["texture_cache"]["peak_mib"].get<double>(), 4) << "what the renderer kept of pictures";
}

TEST_F(Cli, BadInputScriptsAndSourcesExitOneWithTheReason) {
  struct Case {
    const char* what;
    std::string input;  // a script's text, or the path to read
    bool isPath;
    const char* mentions;
    std::vector<std::string> args = {};  // in place of a headless run of that input
    std::string env = "SDL_VIDEODRIVER=offscreen";
  } cases[] = {
      {"a position past float range", "0 touch-begin 1 1e39 5\n", false, "line 1: \"1e39\""},
      {"a position below float range", "0 touch-begin 1 1e-45 5\n", false, "line 1: \"1e-45\""},
      {"a finger past int range", "0 touch-begin 3000000000 5 5\n", false, "line 1: finger"},
      {"a finger that is not whole", "0 touch-begin 1.5 5 5\n", false, "line 1: finger"},
      {"a tilt past float range", "0 tilt 1e39\n", false, "line 1: tilt"},
      {"a time past a day", "1e12 tap Canvas\n", false, "line 1: expected a time"},
      {"a folder", "", true, "folder"},
      {"a device", "/dev/zero", true, "not a regular file"},
      // SDL would fall back to a driver that shows nothing to anyone.
      {"a window with no display",
       "",
       false,
       "no display found (WAYLAND_DISPLAY is not set, DISPLAY is not set)",
       {"--windowed", "--frames", "2", "--settings", file("s.ini")},
       "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string input = c.input;
    if (!c.isPath) std::ofstream(file("input.txt")) << c.input;
    if (c.isPath && input.empty()) input = dir.string();
    std::vector<std::string> args = c.args;
    if (args.empty())
      args = {
          "--headless", "--scene",    "MainMenu", "--seconds", "0.1", "--input", c.isPath ? input : file("input.txt"),
          "--settings", file("s.ini")};
    Result r = run(args, c.env);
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
  // The temporary can be written next to the folder and only the last step fails, so this checks
  // the clean-up after a failed rename.
  EXPECT_FALSE(fs::exists(file("dump.json.tmp")));
}

// Names and texts read from files may hold any bytes: what reaches a dump or
// the log is valid UTF-8 all the same (each bad byte replaced), and no dump
// fails for it (each of these ended the run with an uncaught type_error).
TEST_F(Cli, TextThatIsNotUtf8ReachesDumpsAndTheLogReplaced) {
  struct Case {
    const char* what;
    const char* scene;
    std::string settings, input, credits;
    int code;
    const char* dumped;  // the replaced text, somewhere in the dump
  } cases[] = {
      {"a settings key", "MainMenu", "\xff=1\nLANGUAGE=2\n", "", "", 0, "\xEF\xBF\xBD"},
      {"a scripted path", "MainMenu", "", "0.05 tap Canvas/\xffNope\n", "", 1, "Canvas/\xEF\xBF\xBDNope"},
      {"the credits", "ParentalScreen", "", "", "Pictures by \xc3(\xe9)\n", 0,
       "Pictures by \xEF\xBF\xBD(\xEF\xBF\xBD)"},
  };
  auto utf8 = [](const std::string& text) {
    try {
      (void)nlohmann::json(text).dump();
      return true;
    } catch (const nlohmann::json::exception&) {
      return false;
    }
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file("s.ini"), std::ios::trunc) << c.settings;
    std::ofstream(file("input.txt"), std::ios::trunc) << c.input;
    fs::create_directories(file("res/credits"));
    std::ofstream(file("res/credits/en.txt"), std::ios::trunc) << c.credits;
    std::string env = "SDL_VIDEODRIVER=offscreen";
    if (!c.credits.empty()) env += " POLLYWICK_RESOURCES=" + file("res") + ":" + POLLYWICK_TEST_FIXTURES;
    Result r = run({"--headless", "--scene", c.scene, "--seconds", "0.2", "--input", file("input.txt"), "--dump",
                    file("d.json"), "--settings", file("s.ini")},
                   env);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_TRUE(utf8(r.err)) << r.err;
    const std::string dump = testutil::readFile(file("d.json"));
    EXPECT_TRUE(nlohmann::json::accept(dump)) << r.err;
    EXPECT_NE(dump.find(c.dumped), std::string::npos);
    fs::remove(file("d.json"));
  }
}

// Whatever an output names, it is written into, never renamed over (run as
// root, `--dump /dev/null` made the system's /dev/null a plain file), and a
// write that fails is an error with nothing half-written left.
TEST_F(Cli, OutputsAreWrittenIntoDevicesAndFifosAndAFailedWriteIsAnError) {
  struct Case {
    const char* what;
    const char* flag;    // --dump, --shot or --stats
    const char* target;  // a name in the test's folder, or in a full one
    const char* make;    // "fifo", "reader" (a FIFO someone reads), "device", "full" or ""
    int code;
    const char* mentions;  // on stderr, when the run fails
  } cases[] = {
      {"a dump into a device", "--dump", "null", "device", 0, ""},
      {"a dump into a FIFO that is read", "--dump", "pipe", "reader", 0, ""},
      {"a dump into a FIFO nothing reads", "--dump", "pipe", "fifo", 1, "nothing reads from it"},
      {"a shot into a FIFO that is read", "--shot", "pipe", "reader", 0, ""},
      {"a shot on a full disk", "--shot", "shot.png", "full", 1, "cannot write screenshot"},
      {"a dump on a full disk", "--dump", "dump.json", "full", 1, "cannot write dump"},
      {"stats into a missing folder", "--stats", "no-such-folder/stats.json", "", 1, "cannot write stats"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string make = c.make;
    std::optional<testutil::FullFolder> full;
    std::string target = file(c.target);
    if (make == "full") {
      full.emplace(file("full"));
      if (full->mayBeMissing()) continue;
      ASSERT_TRUE(full->mounted()) << full->why();
      target = full->path() + "/" + c.target;
    }
    fs::remove(target);
    if (make == "device") {
      if (geteuid() != 0) continue;  // making a device node needs root, as CI runs
      ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    }
    if (make == "fifo" || make == "reader") {
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    }
    // The reader takes what arrives until the writer closes, or the run ends.
    std::atomic<bool> ended{false};
    std::string got;
    std::thread reader;
    if (make == "reader")
      reader = std::thread([&] {
        int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
        bool started = false;
        for (char buf[65536]; fd >= 0;) {
          ssize_t n = ::read(fd, buf, sizeof buf);
          if (n > 0) started = true, got.append(buf, static_cast<size_t>(n));
          if (n == 0 && (started || ended)) break;
          if (n <= 0) usleep(5000);
        }
        if (fd >= 0) ::close(fd);
      });
    const std::string flag = c.flag;
    std::vector<std::string> args =
        flag == "--stats"
            ? std::vector<std::string>{"--windowed", "--size", "320x200", "--frames", "2", "--stats", target}
            : std::vector<std::string>{"--headless", "--scene", "MainMenu", "--seconds", "0.1", flag, target};
    args.insert(args.end(), {"--settings", file("s.ini")});
    Result r = run(args);
    ended = true;
    if (reader.joinable()) reader.join();
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    if (make == "device") {
      EXPECT_TRUE(fs::is_character_file(target)) << "still a device";
    }
    if (make == "fifo" || make == "reader") {
      EXPECT_TRUE(fs::is_fifo(target)) << "still a FIFO";
    }
    if (make == "reader" && flag == "--dump") {
      EXPECT_TRUE(nlohmann::json::accept(got)) << got.substr(0, 200);
    }
    if (make == "reader" && flag == "--shot") {
      EXPECT_EQ(got.substr(0, 4), "\x89PNG");
    }
    if (make == "full") {
      std::vector<std::string> left;
      for (auto& e : fs::directory_iterator(full->path())) left.push_back(e.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{"filler"}) << "no partial file, no temporary";
    }
  }
}

// timeout(1) and a desktop's logout stop the app with a signal: it ends at
// the next frame, saving its settings, in both modes.
TEST_F(Cli, StopSignalsEndARunPromptlyAndCleanly) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    // The file's appearance is the sign that the app has started. One left from the previous
    // signal would end the wait at once and also carry an old RATE_COUNT.
    fs::remove(file("s.ini"));
    std::vector<std::string> args{POLLYWICK_BINARY, "--headless", "--scene",    "MainMenu",
                                  "--seconds",      "3600",       "--settings", file("s.ini")};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until execv. The
    // closing null marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Forked directly and not through run(), because the test needs the program's own process id;
    // with a shell between them the signal could reach the shell instead.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execv(argv[0], argv.data());
      // Reached only if execv fails. _exit leaves without running the test program's exit handlers
      // in the child, and 127 cannot pass the check on the exit code.
      _exit(127);
    }
    // Once the menu has started (it counts itself in the settings), stop it.
    for (int waited = 0; waited < 400 && !fs::exists(file("s.ini")); ++waited) usleep(50 * 1000);
    usleep(100 * 1000);
    // By now the wait has seen the settings file or given up after 400 x 50 ms = 20 s.
    kill(pid, sig);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so this polls for up to 100 x 50 ms =
    // 5 s and stops once the child has been collected.
    for (int waited = 0; waited < 100 && waitpid(pid, &status, WNOHANG) == 0; ++waited) usleep(50 * 1000);
    // If the loop already collected the child, this call returns -1 and not 0, and status keeps
    // the value from the loop.
    if (waitpid(pid, &status, WNOHANG) == 0) {
      // Kills and collects the child before failing, so that neither a running process nor a
      // zombie outlives the test.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "still running 5 s after the signal";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of on its own";
    // The shell's convention for a run ended by a signal: SIGTERM is 15, so 143; SIGINT gives 130
    // and SIGHUP 129.
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_NE(testutil::readFile(file("s.ini")).find("RATE_COUNT=1"), std::string::npos);
  }
}

// A process of its own with argv, its stderr in a file; the environment
// changed as env(1) would ("NAME=value", or "-u NAME" to remove one).
pid_t startProcess(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& err,
                   int keepFd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (size_t i = 0; i < env.size(); ++i)
    if (env[i] == "-u" && i + 1 < env.size())
      unsetenv(env[++i].c_str());
    else if (size_t eq = env[i].find('='); eq != std::string::npos)
      setenv(env[i].substr(0, eq).c_str(), env[i].substr(eq + 1).c_str(), 1);
  int in = ::open("/dev/null", O_RDONLY), out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int stopProcess(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int waited = 0; waited < 100 && waitpid(pid, &status, WNOHANG) == 0; ++waited) usleep(50 * 1000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One window per user and display: a second start, which would share the
// settings file and the painting draft, brings the first forward and ends
// without touching either. Runs that end by themselves (tools) may overlap.
TEST_F(Cli, ASecondStartOnTheSameDisplayBringsTheFirstForward) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  pid_t xvfb =
      startProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "640x400x24"}, {},
                   file("xvfb.txt"), fds[1]);
  ::close(fds[1]);
  std::string number;
  for (char ch; ::read(fds[0], &ch, 1) == 1 && ch != '\n';) number += ch;
  ::close(fds[0]);
  ASSERT_FALSE(number.empty()) << testutil::readFile(file("xvfb.txt"));
  const std::string display = ":" + number;
  const std::vector<std::string> env = {"-u", "SDL_VIDEODRIVER", "DISPLAY=" + display};
  pid_t first =
      startProcess({POLLYWICK_BINARY, "--windowed", "--verbose", "--settings", file("s.ini")}, env, file("first.txt"));
  // Once the menu has started (it counts itself in the settings), start again.
  for (int waited = 0; waited < 400 && !fs::exists(file("s.ini")); ++waited) usleep(50 * 1000);
  Result second = run({"--windowed", "--settings", file("s2.ini")}, "-u SDL_VIDEODRIVER DISPLAY=" + display);
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_NE(second.err.find("already running on this display"), std::string::npos) << second.err;
  EXPECT_FALSE(fs::exists(file("s2.ini"))) << "the second start touched no settings";
  Result tool =
      run({"--windowed", "--frames", "2", "--settings", file("s3.ini")}, "-u SDL_VIDEODRIVER DISPLAY=" + display);
  EXPECT_EQ(tool.code, 0) << tool.err;
  EXPECT_TRUE(fs::exists(file("s3.ini"))) << "a bounded run is a run of its own";
  for (int waited = 0; waited < 40; ++waited) {
    if (testutil::readFile(file("first.txt")).find("brought to the front") != std::string::npos) break;
    usleep(50 * 1000);
  }
  EXPECT_NE(testutil::readFile(file("first.txt")).find("brought to the front by another start"), std::string::npos);
  EXPECT_EQ(stopProcess(first), 128 + SIGTERM) << testutil::readFile(file("first.txt"));
  stopProcess(xvfb);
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
    if (o.value("path", "") == "Canvas/Page/Links/List/Quit") quitShown = o.value("active", true);
  EXPECT_FALSE(quitShown);
}

TEST_F(Cli, AHeadlessRunWritesAValidDumpAndItsOwnSettings) {
  Result r = run({"--headless", "--scene", "MainMenu", "--seconds", "1", "--dump", file("dump.json"), "--settings",
                  file("s.ini")});
  ASSERT_EQ(r.code, 0) << r.err;
  nlohmann::json d = nlohmann::json::parse(testutil::readFile(file("dump.json")));
  EXPECT_EQ(d["scene"], "MainMenu");
  EXPECT_EQ(d["time"], 1.0);
  // 64 frames in one second make a step of 1/64 s, which binary floating point holds exactly, so
  // the time above can be compared for equality.
  EXPECT_EQ(d["frame"], 64);
  EXPECT_EQ(d["screen"], nlohmann::json({1920, 1080}));
  EXPECT_FALSE(d["objects"].empty());
  EXPECT_TRUE(d["problems"].empty()) << d["problems"].dump();
  // The store the run used is the file it was given.
  std::string stored = testutil::readFile(file("s.ini"));
  // An empty list would let the loop below pass without checking anything.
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
  // Quarters are exact in binary, so the doubles compare equal. The list also shows that nothing
  // is written at time 0 and that the final moment is written once.
  EXPECT_EQ(times, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

}  // namespace
