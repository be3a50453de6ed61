// One window per user and display: the first start claims the display, and a
// later start asks it to come to the front and ends, so two windows never
// share one settings file or draft. Unix sockets in the abstract namespace:
// nothing is left on disk, and a claim ends with its process.
#pragma once
#include <string>

namespace pw {

// What names a start: the user, the display its window opens on and the
// folders its settings and drafts live in, so a start in folders of its own
// (a benchmark, a test) never meets a family's window nor another such start.
// "" when the run opens no window anyone sees (SDL's offscreen or dummy driver
// asked for).
std::string instanceKey();

class SingleInstance {
 public:
  enum class Claim { First, Other, Unclaimed };
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // First: this instance holds the key. Other: one already did, and has been
  // asked to come forward. Unclaimed: no key, or the system refused.
  Claim claim(const std::string& key);
  // Once a frame in the first instance: true when a later start asked since.
  bool askedForward();

 private:
  int fd_ = -1;
};

}  // namespace pw
