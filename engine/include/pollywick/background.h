// Work on a thread of its own that a game waits for: a picture's save, the
// painting's draft, the pictures the renderer rasterises ahead of a frame. In a window it ends when it ends; a headless
// run waits for it at the end of the frame that started it, so it ends at a fixed virtual time and every run of a
// script sees the same.
#pragma once
#include <atomic>
#include <functional>
#include <thread>

namespace pw {

class BackgroundTask {
 public:
  BackgroundTask();
  ~BackgroundTask();  // waits for the job
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Runs job on its own thread; false, doing nothing, while the last one runs.
  bool start(std::function<void()> job);
  bool running() const { return started_ && !done_; }
  // True once, when a started job has returned.
  bool finished();
  void wait();
  // The job last started runs, or ran, on a thread of its own that is not
  // waited for yet; false where it was done in start.
  bool onThread() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::atomic<bool> done_{true};
  bool started_ = false;
};

}  // namespace pw
