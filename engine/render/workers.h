// Helper threads that the software path's large jobs share out among
// themselves and the calling thread: particles, turned pictures.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "pollywick/port.h"

namespace pw::render {

// Helper threads that share out one job's indices with the calling thread;
// kept between frames, so a frame pays no thread start.
class Workers {
 public:
  explicit Workers(unsigned helpers) {
    // Fewer helpers, or none: the calling thread takes what is left.
    threads_.resize(helpers);
    for (unsigned i = 0; i < helpers; ++i)
      if (!port::startThread(threads_[i], [this] { serve(); })) {
        threads_.resize(i);
        break;
      }
  }
  ~Workers() {
    {
      std::lock_guard<std::mutex> l(m_);
      quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // job(i) for every i below count; returns when all are done.
  void run(int count, const std::function<void(int)>& job) {
    if (count <= 1 || threads_.empty()) {
      for (int i = 0; i < count; ++i) job(i);
      return;
    }
    {
      std::lock_guard<std::mutex> l(m_);
      job_ = &job;
      count_ = count;
      next_ = 0;
      busy_ = threads_.size();
      ++round_;
    }
    wake_.notify_all();
    take(job, count);
    std::unique_lock<std::mutex> l(m_);
    done_.wait(l, [&] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void take(const std::function<void(int)>& job, int count) {
    for (int i; (i = next_++) < count;) job(i);
  }
  void serve() {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job;
      int count;
      {
        std::unique_lock<std::mutex> l(m_);
        wake_.wait(l, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        job = job_;
        count = count_;
      }
      take(*job, count);
      std::lock_guard<std::mutex> l(m_);
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  size_t busy_ = 0;
  uint64_t round_ = 0;
  bool quit_ = false;
};

// One for the process, made at first use with a helper for every other core.
Workers& sharedWorkers();

}  // namespace pw::render
