// Timed routines as C++20 coroutines (co_await seconds(t), co_await
// next_frame()) and delayed calls by method name, both on game time.
#pragma once
#include <coroutine>
#include <exception>
#include <string>
#include <vector>

namespace pw {

class Script;

class Routine {
 public:
  struct promise_type {
    double wakeAt = 0;
    long notBeforeFrame = 0;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Scripts do not throw; if one does, stopping is better than limping on.
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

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
  void resume() { if (h_ && !h_.done()) h_.resume(); }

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

class Scheduler {
 public:
  void start(Script* owner, const std::string& name, Routine r);
  void stopAll(Script* owner);
  void cancelAll(Script* owner);  // routines and delayed calls

  void invoke(Script* owner, const std::string& method, float delay, float rate);
  void cancelInvoke(Script* owner, const std::string& method);
  void cancelInvokes(Script* owner);
  bool isInvoking(const Script* owner, const std::string& method) const;

  // Resumes routines whose wait is over, then fires due delayed calls.
  void tick();
  void clear();
  size_t routineCount() const;
  size_t invokeCount() const { return invokes_.size(); }

 private:
  struct Running {
    Script* owner;
    std::string name;
    Routine routine;
  };
  struct Delayed {
    Script* owner;
    std::string method;
    double at;
    float rate;  // <= 0: once
    bool cancelled = false;
  };
  std::vector<Running> running_;
  std::vector<Delayed> invokes_;
};

Scheduler& scheduler();

}  // namespace pw
