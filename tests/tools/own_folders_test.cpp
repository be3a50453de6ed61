// Our programs on a family's computer: the soak plays and saves paintings in
// folders of its own, however HOME and the XDG folders are set, and every
// program and script answers --help with its usage and does nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/util.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// A family's folders as a desktop has them: settings, the painting draft,
// the album with a picture in it, and the user-dirs file that names it.
struct FamilyHome {
  // Belongs to this object: the destructor deletes the whole tree.
  fs::path root = makeTempDir();
  FamilyHome() {
    put(".config/pollywick/settings.ini", "LANGUAGE=2\nRATE_COUNT=3\n");
    put(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    put(".local/share/pollywick/painting-draft.json",
        "{\"painting\":1,\"width\":1920,\"height\":1080,\"paper\":[1,1,1,1],"
        "\"strokes\":[{\"color\":[0,0,1,1],\"width\":36,\"points\":[100,100,900,500]}]}");
    put("Pictures/TinyTrail/picture_2024-03-07_16-05-09.png", "a child's picture");
    fs::create_directories(root / ".cache");
  }
  // The error_code overload matters here: an exception leaving a destructor would end the whole
  // test program.
  ~FamilyHome() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // An ofstream makes no folders, so the parents come first. rel must be relative, because joining
  // an absolute path to root would replace root.
  void put(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  // Every file and folder with its contents and time of change.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
      // lstat describes a symbolic link itself rather than the file it points to.
      struct stat st {};
      ::lstat(e.path().c_str(), &st);
      // With the time in the entry, a file rewritten with the same contents still counts as
      // changed. A folder has only its time, which moves when an entry is added or removed.
      std::string what = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
      if (e.is_regular_file())
        what += " " + std::to_string(std::hash<std::string>{}(testutil::readFile(e.path().string())));
      out[fs::relative(e.path(), root).string()] = what;
    }
    return out;
  }
  // The paths made, changed or removed since the snapshot.
  std::vector<std::string> changedSince(const std::map<std::string, std::string>& before) const {
    auto now = snapshot();
    std::vector<std::string> out;
    // Finds new and altered paths; only the second loop, over the old snapshot, can notice deleted
    // ones. An empty result means an untouched home.
    for (auto& [path, what] : now)
      if (!before.count(path) || before.at(path) != what) out.push_back(path);
    for (auto& [path, what] : before)
      if (!now.count(path)) out.push_back(path + " (gone)");
    return out;
  }
};

TEST(OwnFolders, TheSoakSavesPaintingsWithoutTouchingTheFamilysFolders) {
  struct Case {
    const char* what;
    // Each entry is one argument: "-u", "NAME" unsets a variable, and "NAME=value" sets it.
    std::vector<std::string> env;  // for env(1), given the family's HOME
  };
  FamilyHome home;
  const std::string h = home.root.string();
  const std::vector<Case> cases = {
      {"HOME alone",
       {"-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_CACHE_HOME", "-u", "XDG_STATE_HOME", "-u",
        "XDG_RUNTIME_DIR", "-u", "XDG_PICTURES_DIR", "HOME=" + h}},
      {"HOME and every XDG folder",
       {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/.config", "XDG_DATA_HOME=" + h + "/.local/share",
        "XDG_CACHE_HOME=" + h + "/.cache", "XDG_STATE_HOME=" + h + "/.local/state", "XDG_RUNTIME_DIR=" + h + "/.cache",
        "XDG_PICTURES_DIR=" + h + "/Pictures"}},
  };
  // Taken once, so both cases are compared with the untouched home; damage done in the first case
  // shows up again in the second.
  const auto before = home.snapshot();
  fs::path out = makeTempDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv{"env"};
    argv.insert(argv.end(), c.env.begin(), c.env.end());
    // The seed's input taps the save button within the visit.
    for (const char* a : {POLLYWICK_SOAK_BINARY, "--scene", "Game4_Paint", "--seed", "3", "--visits", "1",
                          "--scene-seconds", "40", "--seconds", "600"})
      argv.push_back(a);
    testutil::Ran r = testutil::runProgram(argv, out.string());
    // A failed run stops the test here, since the count read below would mean nothing.
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    int saved = -1;
    // The last "soak: " is the one wanted, as the output may hold earlier lines with that prefix.
    // A line such as "soak: 2 pictures saved" gives saved = 2.
    size_t at = r.out.rfind("soak: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "soak: %d pictures saved", &saved), 1) << r.out;
    EXPECT_GT(saved, 0) << "the run never saved: it shows nothing about the album";
    EXPECT_EQ(home.changedSince(before), std::vector<std::string>{});
  }
  fs::remove_all(out);
}

std::vector<std::string> ourPrograms() {
  std::vector<std::string> out;
  // The list is separated by colons; "a::b" gives a and b, the empty piece being dropped.
  std::stringstream built(POLLYWICK_PROGRAMS);
  for (std::string p; std::getline(built, p, ':');)
    if (!p.empty()) out.push_back(p);
  const fs::path src = POLLYWICK_SOURCE_DIR;
  out.push_back((src / "dev").string());
  // directory_iterator does not descend, so the nested folder is listed by itself.
  for (const char* dir : {"bench", "tools", "tools/scene_shots"})
    for (auto& e : fs::directory_iterator(src / dir)) {
      std::string ext = e.path().extension().string(), name = e.path().filename().string();
      // Sourced helpers are no programs.
      if ((ext == ".sh" || ext == ".py") && name != "lib.sh" && name != "own_folders.sh")
        out.push_back(e.path().string());
    }
  return out;
}

TEST(OwnFolders, EveryProgramAnswersHelpWithItsUsageAndDoesNothingElse) {
  FamilyHome home;
  fs::path out = makeTempDir();
  const auto before = home.snapshot();
  auto programs = ourPrograms();
  // With an empty list the loop below would pass without having tested anything.
  ASSERT_GE(programs.size(), 10u);
  for (const std::string& p : programs) {
    SCOPED_TRACE(p);
    for (const char* flag : {"--help", "-h"}) {
      std::vector<std::string> argv{"env", "HOME=" + home.root.string()};
      // Python scripts are handed to the interpreter, so they need no execute permission;
      // everything else is started directly.
      if (p.size() > 3 && p.compare(p.size() - 3, 3, ".py") == 0) argv.push_back("python3");
      argv.push_back(p);
      argv.push_back(flag);
      testutil::Ran r = testutil::runProgram(argv, out.string());
      EXPECT_EQ(r.code, 0) << flag << "\n" << r.out << r.err;
      // Lower case lets "Usage:" and "usage:" both match. tolower needs the unsigned cast, as a
      // negative char is undefined there.
      std::string lower = r.out;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(lower.find("usage"), std::string::npos) << flag << "\n" << r.out;
      EXPECT_EQ(r.out.find("soak: seed"), std::string::npos) << "it started working";
    }
  }
  // Compared once after all programs and flags, so a failure names the changed path but not the
  // program that changed it.
  EXPECT_EQ(home.changedSince(before), std::vector<std::string>{});
  fs::remove_all(out);
}

}  // namespace
