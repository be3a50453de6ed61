// Platform and paths: the user's language from the environment, which links
// may be opened, resource lookups that stay inside their folders, the XDG
// folders, and what makes one start the same app as another.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/single_instance.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// Sets variables for one test and puts the old values back afterwards.
class Env {
 public:
  // Only the first call for a name saves the old value, so a test may set the same variable many
  // times and still get the original back. A null value removes the variable, which is not the
  // same as setting it to an empty string.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      // Copied into a string at once, because the pointer from getenv may no longer hold once the
      // variable is changed.
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Runs when a check ends the test early too, so later tests see the environment as it was.
  ~Env() {
    for (auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }

 private:
  // An empty optional means the variable did not exist before and is to be removed again, not set
  // to an empty string.
  std::map<std::string, std::optional<std::string>> saved_;
};

// LANGUAGE goes before LC_ALL, then LC_MESSAGES, then LANG, and the first that is not empty
// decides. Its first entry is cut to the lower-case language, so "pt_BR:en" gives "pt"; C and
// POSIX, or nothing at all, give English.
TEST(SystemLanguage, ReadFromTheLocaleVariablesInTheirOrder) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "es_ES.UTF-8", "es"},
      {nullptr, nullptr, nullptr, "C", "en"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "POSIX", "en"},
      {"pt_BR:en", nullptr, nullptr, "es_ES.UTF-8", "pt"},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "fr"},
      {nullptr, nullptr, "de_DE.UTF-8", "es_ES.UTF-8", "de"},
      {"", "", "", "pt_PT.UTF-8", "pt"},  // empty ones say nothing
      {nullptr, nullptr, nullptr, "ES_es", "es"},
      {nullptr, nullptr, nullptr, nullptr, "en"},
  };
  for (auto& c : cases) {
    Env env;
    // All four are set or removed in each case, so the locale of the machine running the tests
    // cannot decide the result.
    env.set("LANGUAGE", c.language);
    env.set("LC_ALL", c.lcAll);
    env.set("LC_MESSAGES", c.lcMessages);
    env.set("LANG", c.lang);
    EXPECT_EQ(pw::detectSystemLanguage(), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(OpenURL, OnlyPlainWebLinksAreOpened) {
  struct Case {
    std::string url;
    bool opened;
  } cases[] = {
      {"https://example.org/", true},
      {"http://example.org/a?b=c&d=e#f", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"mailto:someone@example.org", false},
      {"https://exa mple.org/", false},
      {" https://example.org/", false},
      {"https://example.org/\"onclick", false},
      {"https://example.org/'x'", false},
      {"https://example.org/`id`", false},
      {"https://example.org/\n", false},
      {"http://", false},
      {"https:///etc/passwd", false},
      {"", false},
      // Refused and logged: the log line must stay valid UTF-8 for the dump.
      {"https://example.org/\xff\xfe", false},
  };
  // One Platform for all cases, so its list of links grows over the loop and must match the
  // accepted ones in their order.
  pw::Platform p;
  std::vector<std::string> expected;
  for (auto& c : cases) {
    EXPECT_EQ(p.openURL(c.url), c.opened) << c.url;
    if (c.opened) expected.push_back(c.url);
  }
  EXPECT_EQ(p.openedLinks(), expected) << "headless runs record links instead of opening them";
  // dump() throws on a string that is not valid UTF-8, so a refused link logged with its raw bytes
  // would fail here.
  EXPECT_NO_THROW((void)nlohmann::json(pw::log().debugLines()).dump()) << "every line valid UTF-8";
}

TEST(Resources, LookupsStayInsideTheResourceFolders) {
  ASSERT_FALSE(pw::resourceDirs().empty());
  EXPECT_EQ(pw::resourceDirs().front(), POLLYWICK_TEST_FIXTURES) << "POLLYWICK_RESOURCES comes first";
  // The name comes without its extension, and those in the list are tried in turn. The sound below
  // exists as .wav, so the search has to go on past .ogg.
  std::string fixture = pw::findResource("scenes/TestSceneGood", {".json"});
  EXPECT_EQ(fixture, (fs::path(POLLYWICK_TEST_FIXTURES) / "scenes" / "TestSceneGood.json").string());
  EXPECT_FALSE(pw::findResource("scenes/MainMenu", {".json"}).empty()) << "the shipped ones after it";
  EXPECT_NE(pw::findResource("sounds/test_tone", {".ogg", ".wav"}).find("test_tone.wav"), std::string::npos);
  // The last of these would end up inside the folder again, yet it is refused as well: a path with
  // ".." in it is not resolved first.
  for (std::string bad : {"../CMakeLists.txt", "scenes/../../CMakeLists.txt", "/etc/passwd", "", "scenes/..",
                          "images/../scenes/MainMenu.json"})
    EXPECT_EQ(pw::findResource(bad), "") << bad;
  EXPECT_EQ(pw::findResource("scenes"), "") << "folders are not resources";
}

TEST(XdgFolders, AbsoluteValuesAreUsedAndOthersFallBackToHome) {
  auto dir = makeTempDir();
  Env env;
  // HOME points to a fresh folder, so the fallbacks can be compared exactly and the user's own
  // files play no part.
  env.set("HOME", dir.c_str());
  std::string custom = (dir / "cfg").string();
  env.set("XDG_CONFIG_HOME", custom.c_str());
  EXPECT_EQ(pw::xdgConfigHome(), custom);
  EXPECT_EQ(pw::Settings::defaultPath(), custom + "/pollywick/settings.ini");
  // A relative value counts as if the variable were not set.
  env.set("XDG_CONFIG_HOME", "relative/cfg");
  EXPECT_EQ(pw::xdgConfigHome(), dir.string() + "/.config");
  env.set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(pw::xdgConfigHome(), dir.string() + "/.config");
  env.set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(pw::xdgDataHome(), dir.string() + "/.local/share");

  env.set("XDG_PICTURES_DIR", nullptr);
  EXPECT_EQ(pw::picturesDir(), dir.string() + "/Pictures");
  // XDG_CONFIG_HOME was removed above, so user-dirs.dirs is looked for in .config under HOME. The
  // file's $HOME has to be replaced by the real folder.
  fs::create_directories(dir / ".config");
  std::ofstream(dir / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(pw::picturesDir(), dir.string() + "/Bilder");
  std::string direct = (dir / "shots").string();
  // The variable goes before the file, which still names Bilder at this point.
  env.set("XDG_PICTURES_DIR", direct.c_str());
  EXPECT_EQ(pw::picturesDir(), direct);
  fs::remove_all(dir);
}

// A second start brings the first forward only when it would share its
// display and its folders: a benchmark or a test in folders of its own, on a
// display whose number a family's window once had, runs as a window of its own.
TEST(SingleInstance, AStartMeetsOnlyOneOnItsDisplayAndInItsFolders) {
  auto dir = makeTempDir();
  Env env;
  // Sets up the surroundings of one start and returns the key it would claim. SDL_VIDEODRIVER and
  // WAYLAND_DISPLAY are removed so that DISPLAY alone names the display; a null folder removes its
  // variable and leaves the default under HOME.
  auto place = [&](const char* display, const char* config, const char* data) {
    env.set("SDL_VIDEODRIVER", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("HOME", dir.c_str());
    env.set("DISPLAY", display);
    // The path is a temporary, which is fine here: it lives until set() returns, and setenv keeps
    // a copy.
    env.set("XDG_CONFIG_HOME", config ? (dir / config).c_str() : nullptr);
    env.set("XDG_DATA_HOME", data ? (dir / data).c_str() : nullptr);
    return pw::instanceKey();
  };
  const std::string first = place(":7", "config", "data");
  // Declared outside the loop because it must hold the first key while every later start makes its
  // claim.
  pw::SingleInstance holder;
  ASSERT_EQ(holder.claim(first), pw::SingleInstance::Claim::First);
  struct Case {
    const char* what;
    const char *display, *config, *data;
    bool meets;
  } cases[] = {
      {"the same display and folders", ":7", "config", "data", true},
      {"its screen 0 named", ":7.0", "config", "data", true},
      {"another display", ":8", "config", "data", false},
      {"settings of its own", ":7", "config2", "data", false},
      {"drafts of their own", ":7", "config", "data2", false},
      {"the folders under HOME", ":7", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = place(c.display, c.config, c.data);
    // The keys are compared before claiming, so a failure shows whether the key or the claim went
    // wrong. ":7" and ":7.0" have to give the same key.
    EXPECT_EQ(key == first, c.meets) << key << " against " << first;
    pw::SingleInstance later;
    EXPECT_EQ(later.claim(key), c.meets ? pw::SingleInstance::Claim::Other : pw::SingleInstance::Claim::First);
  }
  EXPECT_TRUE(holder.askedForward()) << "the starts that met it asked it forward";
  // DISPLAY and HOME are still set from the last case, so the video driver alone empties the key.
  env.set("SDL_VIDEODRIVER", "offscreen");
  EXPECT_EQ(pw::instanceKey(), "") << "a run nobody sees claims nothing";
  fs::remove_all(dir);
}

}  // namespace

// The home only counts as a whole folder name, with or without a slash at its end. A home of "/"
// or an empty one shortens nothing, as otherwise every absolute path would begin with a tilde.
TEST(XdgFolders, APathShownToAPersonWritesTheHomeAsTilde) {
  struct Case {
    const char *home, *path, *shown;
  } cases[] = {
      {"/home/anna", "/home/anna/Pictures/TinyTrail", "~/Pictures/TinyTrail"},
      {"/home/anna/", "/home/anna/Pictures", "~/Pictures"},
      {"/home/anna", "/home/anna", "~"},
      {"/home/anna", "/home/annabel/Pictures", "/home/annabel/Pictures"},  // a name that only starts the same
      {"/home/anna", "/srv/pictures", "/srv/pictures"},
      {"/", "/srv/pictures", "/srv/pictures"},
      {"", "/srv/pictures", "/srv/pictures"},
  };
  // One Env serves all cases: it saved HOME at the first set, so the real value comes back at the
  // end.
  Env env;
  for (auto c : cases) {
    env.set("HOME", c.home);
    EXPECT_EQ(pw::shownPath(c.path), c.shown) << c.home << " " << c.path;
  }
}
