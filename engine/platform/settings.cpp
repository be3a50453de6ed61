#include "pollywick/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <sstream>

#include "engine/platform/files.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"

namespace fs = std::filesystem;

namespace pw {

// The desktop's storage: a file, written through a temporary beside it that
// is renamed over it, with the folder locked meanwhile.
class SettingsFile : public SettingsStorage {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}
  const std::string& where() const override { return path_; }
  Found read(SettingsValues& out, std::string& why) override;
  bool update(const std::function<void(SettingsValues&)>& change, SettingsValues& out, std::string& why) override;
  // Temporaries that a killed writer left beside the file: removed under the lock.
  void removeStaleTemporaries();

 private:
  // Parses text into out; bad lines are reported once and the damaged text
  // is copied aside before the next write.
  void parse(std::string text, SettingsValues& out);
  std::string path_;
  bool keepCorruptCopy_ = false;
};

namespace {

std::string trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string folderOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path().string() : "."; }

bool readOnly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

}  // namespace

void SettingsFile::parse(std::string text, SettingsValues& out) {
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
    out[key] = v;
  }
  if (bad && !keepCorruptCopy_) {
    // One line for them all: a damaged file must not flood the log.
    log().warn("settings file " + path_ + ": " + std::to_string(bad) + (bad == 1 ? " line" : " lines") +
               " not KEY=integer, ignored (first at line " + std::to_string(firstBad) +
               "; those keys take their defaults)");
    keepCorruptCopy_ = true;
  }
}

SettingsStorage::Found SettingsFile::read(SettingsValues& out, std::string& why) {
  std::error_code ec;
  // exists() follows links: a dangling link is a first run, saved through it.
  if (!fs::exists(path_, ec) && !ec) return Found::Nothing;
  std::string text;
  if (ec || !readRegularFile(path_, kMaxSettingsBytes, text, why)) {
    if (ec) why = ec.message();
    return Found::Unreadable;
  }
  parse(std::move(text), out);
  return readOnly(path_) ? Found::ReadOnly : Found::Values;
}

bool SettingsFile::update(const std::function<void(SettingsValues&)>& change, SettingsValues& out, std::string& why) {
  const fs::path place(landingPlace(path_));
  std::error_code ec;
  if (place.has_parent_path()) fs::create_directories(place.parent_path(), ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  FolderLock lock(folderOf(place));
  SettingsValues now;
  if (fs::exists(place, ec)) {
    std::string text;
    // What another instance wrote, if it cannot be read, must not be written over.
    if (!readRegularFile(place.string(), kMaxSettingsBytes, text, why)) return false;
    if (readOnly(place.string())) {
      why = "it has been made read-only";
      return false;
    }
    parse(std::move(text), now);
  }
  if (keepCorruptCopy_) {
    // The damaged file is kept beside the new one, so nothing is lost.
    fs::copy_file(place, path_ + ".corrupt", fs::copy_options::overwrite_existing, ec);
    keepCorruptCopy_ = false;
  }
  change(now);
  std::string text;
  for (auto& [k, v] : now) text += k + "=" + std::to_string(v) + "\n";
  if (!writeFileAtomically(path_, text, why)) return false;
  out = std::move(now);
  return true;
}

void SettingsFile::removeStaleTemporaries() {
  const fs::path place(landingPlace(path_));
  const std::string dir = folderOf(place), file = place.filename().string();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  // A writer holds the lock for as long as its temporary exists: any age will do.
  FolderLock lock(dir);
  pw::removeStaleTemporaries(
      dir, [&](const std::string& stem) { return stem == file; }, 0);
}

std::string Settings::defaultPath() { return xdgConfigHome() + "/pollywick/settings.ini"; }

void Settings::reset() {
  storage_.reset();
  values_.clear();
  changes_.clear();
  memoryOnly_ = warnedWrite_ = false;
  path_.clear();
}

void Settings::open(const std::string& path) {
  auto file = std::make_unique<SettingsFile>(path);
  file->removeStaleTemporaries();
  open(std::move(file));
}

void Settings::open(std::unique_ptr<SettingsStorage> storage) {
  reset();
  storage_ = std::move(storage);
  path_ = storage_->where();
  std::string why;
  switch (storage_->read(values_, why)) {
    case SettingsStorage::Found::Nothing:  // first run
    case SettingsStorage::Found::Values: break;
    case SettingsStorage::Found::ReadOnly:
      log().warn("settings file " + path_ + " is read-only: it is left as it is, and changes last for this run only");
      memoryOnly_ = true;
      break;
    case SettingsStorage::Found::Unreadable:
      // Present but unreadable: writing now would destroy what we could not read.
      log().warn("cannot read settings file " + path_ + " (" + why +
                 "); using defaults and leaving the file untouched");
      values_.clear();
      memoryOnly_ = true;
      break;
  }
}

int32_t Settings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Settings::setInt(const std::string& key, int32_t value) {
  // Recorded even when the value is the one held: another instance may have
  // stored something else since.
  values_[key] = value;
  changes_[key] = value;
}

void Settings::deleteKey(const std::string& key) {
  values_.erase(key);
  changes_[key] = std::nullopt;
}

bool Settings::flush() {
  if (changes_.empty() || memoryOnly_ || !storage_) return true;
  std::string why;
  SettingsValues stored;
  const bool ok = storage_->update(
      [&](SettingsValues& now) {
        for (auto& [key, value] : changes_) {
          if (value)
            now[key] = *value;
          else
            now.erase(key);
        }
      },
      stored, why);
  changes_.clear();
  if (ok) {
    values_ = std::move(stored);
    return true;
  }
  if (!warnedWrite_) log().warn("cannot save settings to " + path_ + " (" + why + "); keeping them for this run only");
  warnedWrite_ = true;
  memoryOnly_ = true;
  return false;
}

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace pw
