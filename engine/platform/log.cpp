#include "pollywick/log.h"

#include <algorithm>
#include <cstdio>

namespace pw {

// Debug lines and problems are capped so a game that logs every frame cannot
// grow without bound (what is printed is not).
constexpr size_t kMaxDebugLines = 20000;

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The length of the sequence c starts and the range of its second byte,
    // which rules out overlong forms, surrogates and code points past U+10FFFF.
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80)
      len = 1;
    else if (c >= 0xC2 && c <= 0xDF)
      len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
      len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4)
      len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = s[i + k] >= (k == 1 ? lo : 0x80) && s[i + k] <= (k == 1 ? hi : 0xBF);
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

void Log::debug(const std::string& line) {
  const std::string text = validUtf8(line);
  if (debug_.size() < kMaxDebugLines) debug_.push_back(text);
  if (verbose_) std::fprintf(stderr, "%s\n", text.c_str());
}
void Log::warn(const std::string& line) {
  const std::string text = validUtf8(line);
  if (problems_.size() < kMaxDebugLines) problems_.push_back("warning: " + text);
  std::fprintf(stderr, "pollywick: warning: %s\n", text.c_str());
}
void Log::error(const std::string& line) {
  const std::string text = validUtf8(line);
  if (problems_.size() < kMaxDebugLines) problems_.push_back("error: " + text);
  std::fprintf(stderr, "pollywick: error: %s\n", text.c_str());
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
