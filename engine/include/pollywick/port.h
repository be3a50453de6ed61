// What differs between the standard libraries and platforms the engine is
// built for (the desktop's, and the browser's older libc++ without shared
// memory), kept here so nothing else needs to know.
#pragma once
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
namespace pw::port::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace pw::port::coro
#else
#include <experimental/coroutine>
namespace pw::port::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace pw::port::coro
#endif

namespace pw::port {

// A browser build without shared memory has no threads: starting one would
// abort, so work meant for one runs on the calling thread instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// A browser has no child processes: what the desktop looks at in one (GL)
// it looks at in place.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kChildProcesses = false;
#else
inline constexpr bool kChildProcesses = true;
#endif

// Starts f on a new thread into t; false (and t untouched) where no thread
// can be had, so the caller does the work itself.
template <class F> bool startThread(std::thread& t, F&& f) {
  if constexpr (!kThreads) {
    return false;
  } else {
    try {
      t = std::thread(std::forward<F>(f));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
}

// Threads worth starting beside the calling one for a job of `tasks` parts.
inline unsigned spareThreads(size_t tasks) {
  if (!kThreads || tasks < 2) return 0;
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<unsigned>(std::min<size_t>(tasks, cores > 1 ? cores : 1) - 1);
}

// A decimal or scientific number, as std::from_chars reads it (no leading
// space, no plus sign, no hexadecimal); libc++ 14 has it only for integers.
inline std::from_chars_result parseDouble(const char* b, const char* e, double& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  std::string s(b, e);
  bool plain = !s.empty() && s.find_first_of("xX \t\n\r\f\v+") == std::string::npos &&
               (s[0] != '-' || s.size() == 1 || s[1] != '-');
  if (!plain) return {b, std::errc::invalid_argument};
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return {b, std::errc::invalid_argument};
  out = v;
  return {b + (end - s.c_str()), std::errc()};
#else
  return std::from_chars(b, e, out, std::chars_format::general);
#endif
}

}  // namespace pw::port
