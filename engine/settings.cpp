/*
 * Holds integer settings in memory and keeps them in a text file of KEY=integer lines. open()
 * fills values_, the setters mark dirty_ when something really changes, and flush() writes only
 * then. memoryOnly_ cuts the file off for the rest of the run once a read or a write has failed. A
 * save writes values_ alone, so comment lines and rejected lines are not carried over.
 */
#include "engine/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/paths.h"

namespace fs = std::filesystem;

namespace pw {

std::string Settings::defaultPath() { return xdgConfigHome() + "/pollywick/settings.ini"; }

// Drops changes not yet flushed, and with path_ empty flush() does nothing until the next open().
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
  if (!fs::exists(path, ec)) return;  // first run
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  for (char chunk[4096]; fd >= 0;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal can interrupt the read before any data arrives; that is no error, so try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  if (err) {
    // Unreadable but present: writing now would destroy what we could not read.
    log().warn("cannot read settings file " + path + " (" + std::strerror(err) +
               "); using defaults and leaving the file untouched");
    memoryOnly_ = true;
    return;
  }
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0, bad = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
    std::string val = eq == std::string::npos ? "" : trim(t.substr(eq + 1));
    int32_t v = 0;
    auto [ptr, err] = std::from_chars(val.data(), val.data() + val.size(), v);
    // The whole value must be one int32_t: "12" passes, while "12x", "+5" and 3000000000 are
    // rejected.
    if (key.empty() || val.empty() || err != std::errc() || ptr != val.data() + val.size()) {
      log().warn("settings file " + path + " line " + std::to_string(lineNo) +
                 ": not KEY=integer, ignored (that key takes its default)");
      ++bad;
      continue;
    }
    // When a key appears twice, the later line wins.
    values_[key] = v;
  }
  if (bad) keepCorruptCopy_ = true;
}

int32_t Settings::GetInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Settings::SetInt(const std::string& key, int32_t value) {
  auto it = values_.find(key);
  // Storing the same value again leaves dirty_ alone and spares a write. A key not yet stored is
  // added even if its value equals the caller's default.
  if (it != values_.end() && it->second == value) return;
  values_[key] = value;
  dirty_ = true;
}

void Settings::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

// Returns false only from the call whose write fails. Later calls return true without touching the
// disk, since memoryOnly_ is then set, so the caller hears of a failure once.
bool Settings::flush() {
  if (!dirty_ || memoryOnly_ || path_.empty()) return true;
  dirty_ = false;
  if (writeFile()) return true;
  memoryOnly_ = true;
  return false;
}

// Writes a temporary file beside the target, syncs it and renames it over the old one, so a reader
// finds either the old settings or the new ones, never half a file.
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
  std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  size_t off = 0;
  // write() may take fewer bytes than asked, so off advances until all the text is out.
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close() and unlink() may change errno.
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(std::strerror(e));
    }
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail(std::strerror(errno));
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail(std::strerror(e));
  }
  // The rename itself is durable only once the folder is synced.
  int dfd = ::open(p.has_parent_path() ? p.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace pw
