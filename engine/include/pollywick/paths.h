// Paths: where resources are found (installed data folder, or the source and
// build trees when run from a build) and the XDG folders of the user.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace pw {

// Resource roots in search order; POLLYWICK_RESOURCES (colon-separated) first.
const std::vector<std::string>& resourceDirs();
std::string resourceRoots();  // for messages
// First existing file "root/rel + ext" over roots and extensions; "" if none.
std::string findResource(const std::string& rel, std::initializer_list<const char*> exts = {""});

std::string xdgConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string xdgDataHome();    // $XDG_DATA_HOME or ~/.local/share
std::string xdgCacheHome();   // $XDG_CACHE_HOME or ~/.cache
std::string picturesDir();    // XDG pictures folder, or ~/Pictures
// A path as a person reads it: the home folder written as ~.
std::string shownPath(const std::string& path);

// For our tools and tests: HOME, every XDG folder and the pictures folder
// point into a new temporary folder for as long as this lives (and what it
// starts inherits them), so nothing they run reads or writes a user's
// settings, paintings or album. The folder goes at the end.
class OwnFolders {
 public:
  explicit OwnFolders(const std::string& who);
  ~OwnFolders();
  OwnFolders(const OwnFolders&) = delete;
  OwnFolders& operator=(const OwnFolders&) = delete;
  const std::string& root() const { return root_; }  // empty when none could be made

 private:
  std::string root_;
};

}  // namespace pw
