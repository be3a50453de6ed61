/*
 * Builds a key from user, display and folders, and claims it by listening on a socket address made
 * from it. A start that finds the address taken connects to it instead; the connection itself is
 * the request, and no bytes are sent. The holder collects these connections in askedForward().
 */
#include "engine/platform/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pollywick/paths.h"
#include "pollywick/render_hash.h"

namespace pw {

std::string instanceKey() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return "";
  std::string display;
  if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) {
    display = std::string("wayland-") + w;
  } else if (const char* x = std::getenv("DISPLAY"); x && *x) {
    display = x;
    // ":0" and ":0.0" are one display: the screen number is not part of it.
    const size_t colon = display.rfind(':'), dot = display.rfind('.');
    // The dot must follow the colon: "host.lan:0.1" becomes "host.lan:0", while "host.lan:0" keeps
    // its name whole.
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) display.erase(dot);
  } else {
    display = "console";
  }
  // The folders in full may not fit an address: their hash does.
  FrameHash h;
  h.all(xdgConfigHome(), xdgDataHome());
  char folders[17];
  std::snprintf(folders, sizeof folders, "%016llx", static_cast<unsigned long long>(h.value()));
  return std::to_string(::getuid()) + "/" + display + "/" + folders;
}

namespace {

socklen_t addressOf(const std::string& key, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  // A leading NUL: the abstract namespace.
  const std::string name = "pollywick/" + key;
  const size_t n = std::min(name.size(), sizeof a.sun_path - 1);
  std::memcpy(a.sun_path + 1, name.data(), n);
  // An abstract name is compared over its whole length, so the unused zero bytes of sun_path must
  // not be counted.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

SingleInstance::Claim SingleInstance::claim(const std::string& key) {
  // An instance that already holds a socket answers First, whatever the key.
  if (key.empty() || fd_ >= 0) return fd_ >= 0 ? Claim::First : Claim::Unclaimed;
  sockaddr_un a;
  const socklen_t len = addressOf(key, a);
  // Twice: the holder may end between a refused claim and the knock.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return Claim::Unclaimed;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(s, 8) == 0) {
      fd_ = s;
      return Claim::First;
    }
    // Saved first, as close() may change errno.
    const int why = errno;
    ::close(s);
    if (why != EADDRINUSE) return Claim::Unclaimed;
    int knock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (knock < 0) return Claim::Unclaimed;
    // Succeeds once queued on the listener, before the holder accepts it.
    const bool answered = ::connect(knock, reinterpret_cast<sockaddr*>(&a), len) == 0;
    ::close(knock);
    if (answered) return Claim::Other;
  }
  return Claim::Unclaimed;
}

bool SingleInstance::askedForward() {
  if (fd_ < 0) return false;
  bool asked = false;
  // The listener is non-blocking, so accept4() fails once the queue is empty and ends the loop;
  // several knocks since the last call give one true.
  for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    ::close(c);
    asked = true;
  }
  return asked;
}

}  // namespace pw
