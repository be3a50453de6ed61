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

}  // namespace pw
