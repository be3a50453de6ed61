// The settings store: what survives a restart, what a damaged file costs,
// and that a file or folder we cannot use never loses the user's values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/engine_side.h"
#include "pollywick/log.h"
#include "pollywick/settings.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int32_t>;

struct Store : ::testing::Test {
  fs::path dir = makeTempDir();
  std::string path = (dir / "settings.ini").string();
  void SetUp() override { pw::EngineLog::clear(); }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  int warningsNamingThePath() const {
    int n = 0;
    for (auto& p : pw::log().problems()) n += p.find(path) != std::string::npos;
    return n;
  }
};

TEST_F(Store, ValuesComeBackInTheNextRunAlongsideWhatWasThere) {
  write("# written by hand\n\nOLD=5\r\nSPACED = 6 \n");
  pw::Settings s;
  pw::EngineSettings::open(s, path);
  EXPECT_EQ(s.all(), (Values{{"OLD", 5}, {"SPACED", 6}}));
  s.setInt("MAX", INT32_MAX);
  s.setInt("MIN", INT32_MIN);
  s.setInt("ZERO", 0);
  s.setInt("GONE", 1);
  s.deleteKey("GONE");
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(files(), std::vector<std::string>{"settings.ini"}) << "no temporary or copy left";
  EXPECT_TRUE(pw::log().problems().empty());

  pw::Settings again;
  pw::EngineSettings::open(again, path);
  EXPECT_EQ(again.all(), (Values{{"MAX", INT32_MAX}, {"MIN", INT32_MIN}, {"OLD", 5}, {"SPACED", 6}, {"ZERO", 0}}));
  EXPECT_FALSE(again.hasKey("GONE"));
  EXPECT_EQ(again.getInt("GONE", -7), -7);
  EXPECT_EQ(again.getInt("ZERO", -7), 0);
}

TEST_F(Store, ADamagedFileCostsOnlyItsBadLinesAndIsKeptAside) {
  struct Case {
    const char* what;
    std::string text;
    Values kept;
  } cases[] = {
      {"corrupt", "A=1\nthis is not a setting\nB=2\n", {{"A", 1}, {"B", 2}}},
      {"truncated", "A=1\nB=2\nRATE_CO", {{"A", 1}, {"B", 2}}},
      {"binary", "A=1\n\x89PNG\r\n\x1a\n" + std::string("\0\0\0\r\xff\xfe", 6) + "\nB=2\n", {{"A", 1}, {"B", 2}}},
      {"not integers", "A=1.5\nB=abc\nC=12abc\nD=0x10\nE=7\nF=\n=3\n", {{"E", 7}}},
      {"out of range",
       "A=2147483648\nB=-2147483649\nC=2147483647\nD=-2147483648\n",
       {{"C", INT32_MAX}, {"D", INT32_MIN}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path + ".corrupt");
    pw::EngineLog::clear();
    write(c.text);
    pw::Settings s;
    pw::EngineSettings::open(s, path);
    EXPECT_EQ(s.all(), c.kept);
    EXPECT_GE(warningsNamingThePath(), 1);
    EXPECT_EQ(warningsNamingThePath(), static_cast<int>(pw::log().problems().size()));
    EXPECT_FALSE(fs::exists(path + ".corrupt")) << "nothing is touched before the first write";
    EXPECT_EQ(testutil::readFile(path), c.text);

    s.setInt("NEW", 3);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(testutil::readFile(path + ".corrupt"), c.text) << "the damaged file is kept as it was";
    pw::Settings again;
    pw::EngineSettings::open(again, path);
    Values expected = c.kept;
    expected["NEW"] = 3;
    EXPECT_EQ(again.all(), expected);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
  }
}

// A file that opens but whose read fails (an I/O error) is unreadable for
// every user, root included, whom file permissions do not stop. The store
// then reads nothing, so it must write nothing for the rest of the run.
TEST_F(Store, AFileThatCannotBeReadIsNeverOverwritten) {
  fs::create_symlink("/proc/self/mem", path);  // reading at offset 0 gives EIO
  pw::Settings s;
  pw::EngineSettings::open(s, path);
  EXPECT_EQ(warningsNamingThePath(), 1);
  EXPECT_EQ(s.getInt("LANGUAGE", 1), 1);
  s.setInt("LANGUAGE", 3);
  s.flush();
  EXPECT_EQ(s.getInt("LANGUAGE"), 3) << "kept for this run";
  EXPECT_TRUE(fs::is_symlink(path)) << "the file it could not read is still there, untouched";
}

TEST_F(Store, AFolderThatCannotBeWrittenKeepsValuesInMemoryWithOneWarning) {
  std::ofstream(dir / "plain-file") << "x";
  path = (dir / "plain-file" / "pollywick" / "settings.ini").string();
  pw::Settings s;
  pw::EngineSettings::open(s, path);
  s.setInt("A", 1);
  EXPECT_FALSE(s.flush());
  s.setInt("A", 2);
  s.setInt("B", 5);
  s.flush();
  s.flush();
  EXPECT_TRUE(s.memoryOnly());
  EXPECT_EQ(s.getInt("A"), 2);
  EXPECT_EQ(s.getInt("B"), 5);
  EXPECT_EQ(warningsNamingThePath(), 1);
  EXPECT_EQ(pw::log().problems().size(), 1u);
  EXPECT_EQ(files(), std::vector<std::string>{"plain-file"});
}

// Each save writes a temporary of its own: another writer's leftover (here
// one that cannot even be opened) neither blocks it nor gets mixed into it.
TEST_F(Store, ALeftoverTemporaryNeitherBlocksNorJoinsTheSave) {
  fs::create_directory(path + ".tmp");
  pw::Settings a, b;
  pw::EngineSettings::open(a, path);
  pw::EngineSettings::open(b, path);
  a.setInt("A", 1);
  b.setInt("B", 2);
  EXPECT_TRUE(a.flush());
  EXPECT_TRUE(b.flush()) << "two instances on one file both keep saving; the last rename wins";
  a.setInt("A", 3);
  EXPECT_TRUE(a.flush());
  EXPECT_FALSE(a.memoryOnly() || b.memoryOnly());
  EXPECT_EQ(files(), (std::vector<std::string>{"settings.ini", "settings.ini.tmp"}));
  EXPECT_EQ(testutil::readFile(path), "A=3\nB=2\n") << "each write keeps what the other wrote";
}

// A parent lowers the volumes in one instance while a child taps a flag in
// another: each write changes only its own keys over what is stored then,
// so nothing is lost, and each instance sees the other's values after it.
TEST_F(Store, TwoInstancesOnOneFileKeepEachOthersChanges) {
  write("LANGUAGE=1\nVOLUME_EFFECTS=100\nGAME8_UNIR=4\n");
  pw::Settings parent, child;
  pw::EngineSettings::open(parent, path);
  pw::EngineSettings::open(child, path);
  parent.setInt("VOLUME_EFFECTS", 30);
  EXPECT_TRUE(parent.flush());
  child.setInt("LANGUAGE", 2);
  child.deleteKey("GAME8_UNIR");
  EXPECT_TRUE(child.flush());
  EXPECT_EQ(child.getInt("VOLUME_EFFECTS"), 30);
  // The same value again, held stale in memory, is still what this instance chose.
  parent.setInt("LANGUAGE", 1);
  EXPECT_TRUE(parent.flush());
  EXPECT_FALSE(parent.hasKey("GAME8_UNIR")) << "a key the other removed stays removed";
  EXPECT_EQ(testutil::readFile(path), "LANGUAGE=1\nVOLUME_EFFECTS=30\n");
  EXPECT_TRUE(pw::log().problems().empty());
}

// What the settings path is decides how it is written: through a link, even
// one whose file does not exist yet; a read-only file is left alone (the
// values kept for the run, said once); a file keeps its permissions; and the
// temporaries a killed writer left are cleared at start.
TEST_F(Store, ThePathIsWrittenAsWhatItIs) {
  struct Case {
    const char* what;
    std::function<void(Store&)> make;
    std::function<void(Store&)> check;
    int warnings = 0;
  } cases[] = {
      {"a dangling link",
       [](Store& t) {
         fs::create_directory(t.dir / "real");
         fs::create_symlink(t.dir / "real" / "kept.ini", t.path);
       },
       [](Store& t) {
         EXPECT_TRUE(fs::is_symlink(t.path)) << "not replaced by a plain file";
         EXPECT_EQ(testutil::readFile((t.dir / "real" / "kept.ini").string()), "LANGUAGE=3\n");
       }},
      {"a read-only file",
       [](Store& t) {
         t.write("LANGUAGE=2\n");
         fs::permissions(t.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       [](Store& t) {
         EXPECT_EQ(testutil::readFile(t.path), "LANGUAGE=2\n");
         EXPECT_EQ(fs::status(t.path).permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         EXPECT_NE(pw::log().problems().at(0).find("read-only"), std::string::npos) << pw::log().problems().at(0);
       },
       1},
      {"a private file",
       [](Store& t) {
         t.write("LANGUAGE=2\n");
         fs::permissions(t.path, fs::perms::owner_read | fs::perms::owner_write);
       },
       [](Store& t) {
         EXPECT_EQ(testutil::readFile(t.path), "LANGUAGE=3\n");
         EXPECT_EQ(fs::status(t.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"temporaries left by a killed writer",
       [](Store& t) {
         for (const char* name : {".settings.ini.Ab12Cd", ".settings.ini.zzzzzz", ".settings.ini.notours", "other"})
           std::ofstream(t.dir / name) << "LANGUAGE=9\n";
       },
       [](Store& t) {
         EXPECT_EQ(t.files(), (std::vector<std::string>{".settings.ini.notours", "other", "settings.ini"}));
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::create_directories(dir);
    pw::EngineLog::clear();
    c.make(*this);
    pw::Settings s;
    pw::EngineSettings::open(s, path);
    s.setInt("LANGUAGE", 3);
    s.flush();
    s.setInt("LANGUAGE", 3);
    s.flush();
    EXPECT_EQ(s.getInt("LANGUAGE"), 3) << "kept for the run either way";
    EXPECT_EQ(static_cast<int>(pw::log().problems().size()), c.warnings);
    c.check(*this);
  }
}

// What is not a plain, small file is reported with its path, read as empty,
// and never written over; nothing blocks or reads without end.
TEST_F(Store, OnlyARegularFileOfSaneSizeIsRead) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "folder"},
      {"2 MiB of junk", [](const std::string& p) { std::ofstream(p) << std::string(2u << 20, 'x'); }, "MiB"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path);
    pw::EngineLog::clear();
    c.make(path);
    auto kind = fs::symlink_status(path).type();
    pw::Settings s;
    pw::EngineSettings::open(s, path);
    EXPECT_EQ(warningsNamingThePath(), 1);
    EXPECT_NE(pw::log().problems().at(0).find(c.reason), std::string::npos) << pw::log().problems().at(0);
    EXPECT_TRUE(s.all().empty());
    s.setInt("LANGUAGE", 2);
    s.flush();
    EXPECT_EQ(fs::symlink_status(path).type(), kind) << "left as it was";
  }
}

TEST_F(Store, ManyBadLinesGiveOneWarningWithTheirCount) {
  std::string text = "LANGUAGE=2\n";
  for (int i = 0; i < 5000; ++i) text += "junk line\n";
  write(text);
  pw::Settings s;
  pw::EngineSettings::open(s, path);
  EXPECT_EQ(s.getInt("LANGUAGE"), 2);
  ASSERT_EQ(pw::log().problems().size(), 1u);
  EXPECT_NE(pw::log().problems()[0].find("5000 lines"), std::string::npos) << pw::log().problems()[0];
  EXPECT_NE(pw::log().problems()[0].find("line 2"), std::string::npos);
}

TEST_F(Store, AByteOrderMarkDoesNotHideTheFirstKey) {
  write("\xEF\xBB\xBFLANGUAGE=3\nDIFICULTAD=2\n");
  pw::Settings s;
  pw::EngineSettings::open(s, path);
  EXPECT_EQ(s.getInt("LANGUAGE"), 3);
  EXPECT_EQ(s.getInt("DIFICULTAD"), 2);
  EXPECT_TRUE(pw::log().problems().empty());
}

TEST_F(Store, ALinkedSettingsFileIsWrittenThroughAndStaysALink) {
  fs::create_directory(dir / "real");
  std::string target = (dir / "real" / "kept.ini").string();
  std::ofstream(target) << "LANGUAGE=2\n";
  fs::create_symlink(target, path);
  pw::Settings s;
  pw::EngineSettings::open(s, path);
  EXPECT_EQ(s.getInt("LANGUAGE"), 2);
  s.setInt("LANGUAGE", 3);
  EXPECT_TRUE(s.flush());
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(testutil::readFile(target), "LANGUAGE=3\n");
}

}  // namespace
