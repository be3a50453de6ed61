// Small helpers shared by the tests: objects and scripts built in code,
// questions about what the log reported, pictures read back, programs run.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/tree.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/script.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testutil {

// While one lives, what is allocated is not checked for leaks: for a test
// that feeds a system library a bad file it loses memory on. Its stack ends
// in that library (built without frame pointers), so no suppression in
// tests/lsan.supp could name it.
struct LibraryLeaksAllowed {
#if defined(__SANITIZE_ADDRESS__)
  LibraryLeaksAllowed() { __lsan_disable(); }
  ~LibraryLeaksAllowed() { __lsan_enable(); }
#else
  LibraryLeaksAllowed() = default;
#endif
  LibraryLeaksAllowed(const LibraryLeaksAllowed&) = delete;
  LibraryLeaksAllowed& operator=(const LibraryLeaksAllowed&) = delete;
};

inline pw::SceneObject* addObject(pw::SceneObject& parent, const std::string& name, int index = -1) {
  return pw::SceneTree::addChild(parent, std::make_unique<pw::SceneObject>(name), index);
}

// Attaches a registered script without raising any hook.
template <class T> T* addScript(pw::SceneObject& obj, const std::string& type) {
  const pw::ScriptType* t = pw::ScriptRegistry::instance().find(type);
  if (!t) return nullptr;
  return static_cast<T*>(pw::SceneTree::addScript(obj, *t));
}

// Raises awake and onEnable as a freshly loaded scene would.
inline void wake(pw::SceneObject& obj) {
  obj.setActive(false);
  obj.setActive(true);
}

inline int problemsMentioning(const std::string& needle) {
  int n = 0;
  for (auto& p : pw::log().problems()) n += p.find(needle) != std::string::npos;
  return n;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A saved screenshot read back as RGBA rows, top row first.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  bool load(const std::string& png) {
    SDL_Surface* s = IMG_Load(png.c_str());
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    w = c->w;
    h = c->h;
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
      std::memcpy(&rgba[static_cast<size_t>(y) * static_cast<size_t>(w) * 4],
                  static_cast<uint8_t*>(c->pixels) + y * c->pitch, static_cast<size_t>(w) * 4);
    SDL_FreeSurface(c);
    return true;
  }
  const uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
  }
  // Pixels for which the test holds, inside [x0, x1) x [y0, y1).
  int count(const std::function<bool(const uint8_t*)>& test, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = w;
    if (y1 < 0) y1 = h;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(at(x, y));
    return n;
  }
};

// A folder on a small file system of its own, filled up: every write there
// fails as on a full disk. Mounting needs root (as CI runs); elsewhere
// mounted() is false and why() says so.
class FullFolder {
 public:
  explicit FullFolder(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    if (::mount("pollywick-full", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0) {
      why_ = std::string("cannot mount a small file system: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    int fd = ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    char block[4096] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  ~FullFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;
  bool mounted() const { return mounted_; }
  // Only root may mount: anyone else runs without the rows that need it.
  bool mayBeMissing() const { return !mounted_ && ::geteuid() != 0; }
  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_, why_;
  bool mounted_ = false;
};

inline bool reddish(const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }

struct Ran {
  int code = -1;  // the exit status; -1 when killed by a signal
  std::string out, err;
};

inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A program run to its end with nothing on its input, its output caught in
// files in dir. argv may start with env(1) to change its environment.
inline Ran runProgram(const std::vector<std::string>& argv, const std::string& dir) {
  std::string cmd;
  for (auto& a : argv) cmd += (cmd.empty() ? "" : " ") + shellQuoted(a);
  const std::string out = dir + "/out.txt", err = dir + "/err.txt";
  cmd += " >" + shellQuoted(out) + " 2>" + shellQuoted(err) + " </dev/null";
  int status = std::system(cmd.c_str());
  Ran r;
  r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

}  // namespace testutil
