// The settings store: 32-bit integers by key in a small text file
// ("KEY=value" lines) in the XDG config folder. Read key by key, so one bad
// line costs only that key; written atomically; never overwritten before it
// has been read; if the folder cannot be written, kept in memory.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace pw {

// A settings file larger than this is not read (and so never overwritten).
constexpr size_t kMaxSettingsBytes = 1u << 20;

class Settings {
 public:
  // Points the store at a file and reads it. Problems are reported with the
  // path and never stop the app.
  void open(const std::string& path);
  static std::string defaultPath();  // $XDG_CONFIG_HOME/pollywick/settings.ini
  const std::string& path() const { return path_; }

  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  int32_t getInt(const std::string& key, int32_t defaultValue = 0) const;
  void setInt(const std::string& key, int32_t value);
  void deleteKey(const std::string& key);
  const std::map<std::string, int32_t>& all() const { return values_; }

  // Writes pending changes; called at the end of each frame and at exit.
  bool flush();
  bool memoryOnly() const { return memoryOnly_; }
  void reset();

 private:
  bool writeFile();
  std::string path_;
  std::map<std::string, int32_t> values_;
  bool dirty_ = false;
  bool memoryOnly_ = false;
  bool keepCorruptCopy_ = false;
  bool warnedWrite_ = false;
};

Settings& settings();

}  // namespace pw
