// Timed routines as C++20 coroutines (co_await seconds(t), co_await
// next_frame()) on game time. The scheduler that runs them is the engine's.
#pragma once
#include <exception>
#include "pollywick/port.h"

namespace pw {

class Routine {
 public:
  struct promise_type {
    double wakeAt = 0;
    long notBeforeFrame = 0;
    Routine get_return_object() { return Routine(port::coro::coroutine_handle<promise_type>::from_promise(*this)); }
    port::coro::suspend_always initial_suspend() noexcept { return {}; }
    port::coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Scripts do not throw; if one does, stopping is better than limping on.
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = port::coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { reset(); }

  bool done() const { return !h_ || h_.done(); }
  bool ready(double now, long frame) const;
  // The game time it waits for; a routine waiting for the next frame waits for 0.
  double wakeAt() const { return done() ? 0 : h_.promise().wakeAt; }
  void resume() {
    if (h_ && !h_.done()) h_.resume();
  }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Waits t seconds of scaled game time (at least until the next frame).
struct WaitSeconds {
  float t;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
inline WaitSeconds seconds(float t) { return {t}; }

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
inline WaitNextFrame next_frame() { return {}; }

}  // namespace pw
