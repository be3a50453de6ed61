#include "pollywick/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/files.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"

namespace fs = std::filesystem;

namespace pw {

std::string Settings::defaultPath() { return xdgConfigHome() + "/pollywick/settings.ini"; }

void Settings::reset() {
  values_.clear();
  dirty_ = memoryOnly_ = keepCorruptCopy_ = warnedWrite_ = false;
  path_.clear();
}

static std::string trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

void Settings::open(const std::string& path) {
  reset();
  path_ = path;
  std::error_code ec;
  // exists() follows links: a dangling link is a first run, saved through it.
  if (!fs::exists(path, ec) && !ec) return;  // first run
  std::string text, why;
  if (ec || !readRegularFile(path, kMaxSettingsBytes, text, why)) {
    // Unreadable but present: writing now would destroy what we could not read.
    log().warn("cannot read settings file " + path + " (" + (ec ? ec.message() : why) +
               "); using defaults and leaving the file untouched");
    memoryOnly_ = true;
    return;
  }
  // A byte-order mark from an editor is not part of the first key.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0, bad = 0, firstBad = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
    std::string val = eq == std::string::npos ? "" : trim(t.substr(eq + 1));
    int32_t v = 0;
    auto [ptr, err] = std::from_chars(val.data(), val.data() + val.size(), v);
    if (key.empty() || val.empty() || err != std::errc() || ptr != val.data() + val.size()) {
      if (!bad++) firstBad = lineNo;
      continue;
    }
    values_[key] = v;
  }
  if (bad) {
    // One line for them all: a damaged file must not flood the log.
    log().warn("settings file " + path + ": " + std::to_string(bad) + (bad == 1 ? " line" : " lines") +
               " not KEY=integer, ignored (first at line " + std::to_string(firstBad) +
               "; those keys take their defaults)");
    keepCorruptCopy_ = true;
  }
}

int32_t Settings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Settings::setInt(const std::string& key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = value;
  dirty_ = true;
}

void Settings::deleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

bool Settings::flush() {
  if (!dirty_ || memoryOnly_ || path_.empty()) return true;
  dirty_ = false;
  if (writeFile()) return true;
  memoryOnly_ = true;
  return false;
}

bool Settings::writeFile() {
  fs::path p(path_);
  std::error_code ec;
  auto fail = [&](const std::string& why) {
    if (!warnedWrite_)
      log().warn("cannot save settings to " + path_ + " (" + why + "); keeping them for this run only");
    warnedWrite_ = true;
    return false;
  };
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (ec) return fail(ec.message());
  if (keepCorruptCopy_) {
    // The damaged file is kept beside the new one, so nothing is lost.
    fs::copy_file(p, p.string() + ".corrupt", fs::copy_options::overwrite_existing, ec);
    keepCorruptCopy_ = false;
  }
  std::string text;
  for (auto& [k, v] : values_) text += k + "=" + std::to_string(v) + "\n";
  std::string why;
  if (!writeFileAtomically(path_, text, why)) return fail(why);
  return true;
}

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace pw
