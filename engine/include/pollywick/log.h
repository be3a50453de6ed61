// The log: the games' plain debug lines (kept for dumps, printed only when
// verbose) and warnings/errors for people, which always reach stderr; every
// line valid UTF-8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD:
// a name read from a file may hold anything, and a log or a dump must stay
// readable text.
std::string validUtf8(std::string_view text);

class Log {
 public:
  void debug(const std::string& line);
  void warn(const std::string& line);
  void error(const std::string& line);
  // Warnings printed once per key, for things that would repeat every frame.
  void warnOnce(const std::string& key, const std::string& line);
  const std::vector<std::string>& debugLines() const { return debug_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  friend struct EngineLog;  // how much is printed, and a fresh start: engine/platform/engine_side.h
  void clear() {
    debug_.clear();
    problems_.clear();
    once_.clear();
  }
  bool verbose_ = false;
  std::vector<std::string> debug_;
  std::vector<std::string> problems_;
  std::vector<std::string> once_;
};

Log& log();

}  // namespace pw
