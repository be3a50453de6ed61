// Finding out what GL is without risking the app: a short-lived child (this
// program again, run with kGlProbeFlag) makes a GL renderer, draws once and
// reports the GL renderer string. A driver that crashes there (a full cache
// folder makes one die of SIGBUS) or hangs costs the child only; the app then
// takes the software path, GL-free.
#pragma once
#include <sys/types.h>
#include <string>

struct SDL_Renderer;

namespace pw {

inline constexpr const char* kGlProbeFlag = "--probe-gl";

struct GlProbeResult {
  bool ok = false;       // the child answered
  bool hasGl = false;    // it made an accelerated renderer
  std::string renderer;  // GL's renderer string (empty for an accelerated renderer that is not GL)
  std::string why;       // when !ok or !hasGl: what happened
};

class GlProbe {
 public:
  GlProbe() = default;
  ~GlProbe();  // a child still running is killed and reaped
  GlProbe(const GlProbe&) = delete;
  GlProbe& operator=(const GlProbe&) = delete;

  // Starts `exe kGlProbeFlag` and returns at once; false (with why) if it could not start.
  bool start(const std::string& exe = "/proc/self/exe");
  bool started() const { return pid_ > 0; }
  // The child's answer, waiting at most timeoutSeconds for it; a child that
  // has not answered by then is killed.
  GlProbeResult wait(double timeoutSeconds = 10);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string why_;
};

// GL's renderer string for a renderer SDL made on GL; empty for any other.
std::string glRendererName(SDL_Renderer* r);

// The child's side, what main runs for kGlProbeFlag: prints one line,
// "gl RENDERER" or "none WHY", and exits 0.
int runGlProbe();

}  // namespace pw
