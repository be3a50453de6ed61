// The settings store: 32-bit integers by key, kept between runs by a storage
// (on the desktop a small text file of "KEY=value" lines in the XDG config
// folder). Read key by key, so one bad line costs only that key; never
// overwritten before it has been read; if it cannot be written, kept in
// memory. Several instances may share it: a write changes only the keys this
// instance changed, over what is stored at that moment, under a lock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pw {

// A settings file larger than this is not read (and so never overwritten).
constexpr size_t kMaxSettingsBytes = 1u << 20;

using SettingsValues = std::map<std::string, int32_t>;

// Where the values live between runs. A browser build brings its own.
class SettingsStorage {
 public:
  enum class Found { Nothing, Values, ReadOnly, Unreadable };
  virtual ~SettingsStorage() = default;
  // For messages: the file's path.
  virtual const std::string& where() const = 0;
  // What is stored now. Unreadable (why says so) and ReadOnly mean the store
  // must not write; a damaged part is reported by the storage itself.
  virtual Found read(SettingsValues& out, std::string& why) = 0;
  // Under a lock that every instance takes: reads what is stored now, lets
  // change() edit it, and writes it back whole, atomically; out holds what
  // was written. False with why, the storage then as it was.
  virtual bool update(const std::function<void(SettingsValues&)>& change, SettingsValues& out, std::string& why) = 0;
};

// Scripts read and change values; which file or storage the store uses is
// the engine's to choose (engine/platform/engine_side.h).
class Settings {
 public:
  static std::string defaultPath();  // $XDG_CONFIG_HOME/pollywick/settings.ini
  const std::string& path() const { return path_; }

  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  int32_t getInt(const std::string& key, int32_t defaultValue = 0) const;
  void setInt(const std::string& key, int32_t value);
  void deleteKey(const std::string& key);
  const SettingsValues& all() const { return values_; }

  // Writes pending changes; called at the end of each frame and at exit.
  // Afterwards the store also holds what other instances wrote meanwhile.
  bool flush();
  bool memoryOnly() const { return memoryOnly_; }

 private:
  friend struct EngineSettings;
  // Points the store at a file and reads it. Problems are reported with the
  // path and never stop the app.
  void open(const std::string& path);
  // The same over any storage.
  void open(std::unique_ptr<SettingsStorage> storage);
  void reset();

  std::unique_ptr<SettingsStorage> storage_;
  std::string path_;
  SettingsValues values_;
  // What this instance changed since the last write: a value, or gone.
  std::map<std::string, std::optional<int32_t>> changes_;
  bool memoryOnly_ = false;
  bool warnedWrite_ = false;
};

Settings& settings();

}  // namespace pw
