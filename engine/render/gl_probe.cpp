/*
 * Asks a child process what GL renderer it gets and turns its fate into a result. start() spawns
 * the given program with its stdout on a pipe, wait() reads that pipe to its end and reaps the
 * child, and runGlProbe() is the child's half, writing the line wait() parses. pid_ and out_ are
 * set together by start() and cleared by wait(), so a start() yields one answer.
 */
#include "engine/render/gl_probe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace pw {

std::string glRendererName(SDL_Renderer* r) {
  SDL_RendererInfo ri;
  // Six characters are compared, so SDL's "opengles" and "opengles2" pass as well as "opengl".
  if (!r || SDL_GetRendererInfo(r, &ri) != 0 || std::strncmp(ri.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

int runGlProbe() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Never returns, so the null checks below need no return of their own. _exit skips stdio's
  // buffers, hence the flush first.
  auto answer = [](const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
    // Whatever GL does on the way out is no part of the answer.
    _exit(0);
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) answer(std::string("none cannot start SDL: ") + SDL_GetError());
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) answer(std::string("none cannot open a window: ") + SDL_GetError());
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (!r) answer(std::string("none ") + SDL_GetError());
  // One textured draw, so the shaders a frame needs are built here too.
  if (SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4)) {
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
  }
  answer("gl " + glRendererName(r));
  return 0;
}

GlProbe::~GlProbe() {
  if (out_ >= 0) ::close(out_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool GlProbe::start(const std::string& exe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    why_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 loses O_CLOEXEC and survives the exec, while the original pipe ends
  // close there.
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  // What a dying driver prints is not for the user: the app says what happened.
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::string arg0 = "pollywick", arg1 = kGlProbeFlag;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  int e = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ);
  // The parent's write end must be closed as well, or wait() would never see end of file.
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (e != 0) {
    ::close(fds[0]);
    why_ = "cannot start " + exe + ": " + std::strerror(e);
    return false;
  }
  pid_ = pid;
  out_ = fds[0];
  return true;
}

GlProbeResult GlProbe::wait(double timeoutSeconds) {
  GlProbeResult res;
  if (pid_ <= 0) {
    res.why = why_.empty() ? "not started" : why_;
    return res;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  std::string text;
  bool timedOut = false;
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out_, POLLIN, 0};
    // The cast drops fractions, so the extra 1 keeps the last wait from becoming a busy loop:
    // 0.0004 s left gives 1 ms, not 0.
    int n = ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char buf[512];
    ssize_t got = ::read(out_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the child has gone
    // Output past the cap is still read but dropped, so a chatty child can't block on a full pipe.
    if (text.size() < 4096) text.append(buf, static_cast<size_t>(got));
  }
  ::close(out_);
  out_ = -1;
  // Without this, the waitpid below would block on a hung child.
  if (timedOut) ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // The destructor must not signal a pid that has been reaped and may be reused.
  pid_ = -1;
  const size_t nl = text.find('\n');
  const std::string line = text.substr(0, nl);
  // Tested before the signal case, since our own SIGKILL would otherwise be reported as a crash.
  if (timedOut) {
    res.why = "the GL probe gave no answer within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
  } else if (WIFSIGNALED(status)) {
    res.why =
        "the GL probe died of signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  } else if (nl == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    res.why = "the GL probe ended without an answer (exit " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  } else if (line.rfind("gl ", 0) == 0) {
    res.ok = res.hasGl = true;
    res.renderer = line.substr(3);
  } else {
    // A "none" line is still an answer: ok is true, hasGl stays false and why holds the text after
    // the prefix.
    res.ok = true;
    res.why = line.rfind("none ", 0) == 0 ? line.substr(5) : line;
  }
  return res;
}

}  // namespace pw
