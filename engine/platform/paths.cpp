/*
 * Finds the engine's resources and the user's folders, from the environment first and from
 * fallbacks after it. The list of resource roots is built once per process and its order is the
 * order of preference, while the user's folders are worked out afresh on each call. OwnFolders
 * relies on that: it points the variables at a temporary tree, so it has to be made before
 * anything asks for a folder, and before other threads start, as setenv is not thread-safe.
 */
#include "pollywick/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/engine_side.h"

namespace fs = std::filesystem;

namespace pw {

// An unset variable and an empty one look the same to callers.
static std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

static std::string home() {
  std::string h = env("HOME");
  return h.empty() ? "." : h;
}

// Later changes to POLLYWICK_RESOURCES go unseen. Its folders come first, so they override the
// installed and built-in ones.
const std::vector<std::string>& resourceDirs() {
  static const std::vector<std::string> dirs = [] {
    std::vector<std::string> out;
    std::string extra = env("POLLYWICK_RESOURCES");
    size_t start = 0;
    while (!extra.empty() && start <= extra.size()) {
      size_t colon = extra.find(':', start);
      std::string part = extra.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      // Empty parts are dropped, so "a::b:" gives just "a" and "b".
      if (!part.empty()) out.push_back(part);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    // An installed tree is found next to the binary, wherever it was installed.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // /usr/bin/x leads to /usr/share/pollywick. It counts only if it has a scenes folder.
    fs::path installed = exe.parent_path().parent_path() / "share" / "pollywick";
    if (!ec && fs::exists(installed / "scenes", ec)) out.push_back(installed.string());
#ifdef POLLYWICK_SOURCE_RESOURCES
    out.push_back(POLLYWICK_SOURCE_RESOURCES);
    out.push_back(POLLYWICK_GENERATED_RESOURCES);
#endif
#ifdef POLLYWICK_INSTALL_RESOURCES
    out.push_back(POLLYWICK_INSTALL_RESOURCES);
#endif
    return out;
  }();
  return dirs;
}

std::string resourceRoots() {
  std::string s;
  for (auto& d : resourceDirs()) s += (s.empty() ? "" : ", ") + d;
  return s;
}

std::string findResource(const std::string& rel, std::initializer_list<const char*> exts) {
  // Resource paths come from scene files: never let one climb out of its root.
  if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) return "";
  std::error_code ec;
  // The root is the outer loop: an earlier root wins with any of the extensions, even if a later
  // one has the file under a preferred extension.
  for (auto& root : resourceDirs())
    for (const char* ext : exts) {
      fs::path p = fs::path(root) / (rel + ext);
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  return "";
}

// A relative value is ignored as if unset, as the XDG rules ask; the data and cache folders below
// do the same.
std::string xdgConfigHome() {
  std::string v = env("XDG_CONFIG_HOME");
  return v.empty() || v[0] != '/' ? home() + "/.config" : v;
}

std::string xdgDataHome() {
  std::string v = env("XDG_DATA_HOME");
  return v.empty() || v[0] != '/' ? home() + "/.local/share" : v;
}

std::string xdgCacheHome() {
  std::string v = env("XDG_CACHE_HOME");
  return v.empty() || v[0] != '/' ? home() + "/.cache" : v;
}

// Tries the variable, then the user's file, then ~/Pictures. If the file cannot be opened, the
// loop simply does not run.
std::string picturesDir() {
  std::string v = env("XDG_PICTURES_DIR");
  if (!v.empty() && v[0] == '/') return v;
  // user-dirs.dirs holds lines such as XDG_PICTURES_DIR="$HOME/Pictures".
  std::ifstream in(xdgConfigHome() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0) continue;
    std::string val = line.substr(key.size());
    if (!val.empty() && val.back() == '"') val.pop_back();
    // The file is not run through a shell, so $HOME is replaced by hand: with a home of /home/u,
    // $HOME/Pics becomes /home/u/Pics.
    if (val.rfind("$HOME", 0) == 0) val = home() + val.substr(5);
    if (!val.empty() && val[0] == '/') return val;
  }
  return home() + "/Pictures";
}

std::string shownPath(const std::string& path) {
  std::string h = env("HOME");
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  // With HOME unset or just "/", nothing is shortened.
  if (h.size() < 2 || path.compare(0, h.size(), h) != 0) return path;
  if (path.size() == h.size()) return "~";
  // The prefix must end at a slash: with a home of /home/u, /home/u/a becomes ~/a but /home/u2/a
  // stays whole.
  return path[h.size()] == '/' ? "~" + path.substr(h.size()) : path;
}

OwnFolders::OwnFolders(const std::string& who) {
  std::string tmp = env("TMPDIR");
  std::string tmpl = (tmp.empty() || tmp[0] != '/' ? std::string("/tmp") : tmp) + "/" + who + "-XXXXXX";
  // mkdtemp writes the unique name over the X's in place, so tmpl is the real path afterwards.
  if (!::mkdtemp(tmpl.data())) {
    // Without folders of its own a tool must not fall back on the user's.
    std::fprintf(stderr, "%s: cannot make a folder of its own in %s\n", who.c_str(), tmpl.c_str());
    std::exit(1);
  }
  root_ = tmpl;
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_CONFIG_HOME", "config"},
                                                         {"XDG_DATA_HOME", "data"},
                                                         {"XDG_CACHE_HOME", "cache"},
                                                         {"XDG_STATE_HOME", "state"},
                                                         {"XDG_RUNTIME_DIR", "runtime"},
                                                         {"XDG_PICTURES_DIR", "Pictures"}};
  for (auto [var, sub] : folders) {
    std::string dir = root_ + "/" + sub;
    ::mkdir(dir.c_str(), 0700);
    ::setenv(var, dir.c_str(), 1);
  }
}

OwnFolders::~OwnFolders() {
  // With an error code remove_all reports a failure instead of throwing out of a destructor.
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

}  // namespace pw
