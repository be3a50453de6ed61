#include "pollywick/log.h"

#include <algorithm>
#include <cstdio>

namespace pw {

// Debug lines are capped so a game that logs every frame cannot grow without bound.
constexpr size_t kMaxDebugLines = 20000;

void Log::debug(const std::string& line) {
  if (debug_.size() < kMaxDebugLines) debug_.push_back(line);
  if (verbose_) std::fprintf(stderr, "%s\n", line.c_str());
}
void Log::warn(const std::string& line) {
  problems_.push_back("warning: " + line);
  std::fprintf(stderr, "pollywick: warning: %s\n", line.c_str());
}
void Log::error(const std::string& line) {
  problems_.push_back("error: " + line);
  std::fprintf(stderr, "pollywick: error: %s\n", line.c_str());
}
void Log::warnOnce(const std::string& key, const std::string& line) {
  if (std::find(once_.begin(), once_.end(), key) != once_.end()) return;
  once_.push_back(key);
  warn(line);
}

Log& log() {
  static Log instance;
  return instance;
}

}  // namespace pw
