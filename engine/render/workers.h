// The threads every parallel job of the renderer runs on, behind one
// interface: a job's parts shared out among helper threads and the calling
// thread (one job started ahead of the frame that needs it is a
// BackgroundTask, pollywick/background.h). Where no
// thread can be had (a browser build without shared memory, or none left to
// start), every job runs on the calling thread, with the same result.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "pollywick/port.h"

namespace pw::render {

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

  unsigned helpers() const { return static_cast<unsigned>(threads_.size()); }

  // job(i) for every i below count; returns when all are done. Any thread
  // may call it, at the same time as another or from within a job: each call
  // is a job of its own that its caller works on too.
  void run(int count, const std::function<void(int)>& job) {
    if (count <= 1 || threads_.empty()) {
      for (int i = 0; i < count; ++i) job(i);
      return;
    }
    Job j(&job, count);
    {
      std::lock_guard<std::mutex> l(m_);
      queue_.push_back(&j);
    }
    // As many helpers as there are parts besides the caller's: waking every
    // one for a job of two parts costs more than the parts.
    for (int k = 1; k < count && k <= static_cast<int>(threads_.size()); ++k) wake_.notify_one();
    for (int i; (i = take(j)) >= 0;) finish(j, i);
    std::unique_lock<std::mutex> l(m_);
    j.done_.wait(l, [&] { return j.finished == j.count; });
  }

 private:
  struct Job {
    Job(const std::function<void(int)>* job, int parts) : f(job), count(parts) {}
    const std::function<void(int)>* f;
    int count;
    int next = 0, finished = 0;  // under m_
    std::condition_variable done_;
  };
  // The next part of j, or -1; a job all of whose parts are taken leaves the
  // queue, so no helper meets it after its caller has returned.
  int take(Job& j) {
    std::lock_guard<std::mutex> l(m_);
    if (j.next >= j.count) return -1;
    const int i = j.next++;
    if (j.next == j.count) std::erase(queue_, &j);
    return i;
  }
  void finish(Job& j, int i) {
    (*j.f)(i);
    std::lock_guard<std::mutex> l(m_);
    if (++j.finished == j.count) j.done_.notify_all();
  }
  void serve() {
    for (;;) {
      Job* j;
      int i;
      {
        std::unique_lock<std::mutex> l(m_);
        wake_.wait(l, [&] { return quit_ || !queue_.empty(); });
        if (quit_) return;
        j = queue_.front();
        i = j->next++;
        if (j->next == j->count) queue_.pop_front();
      }
      finish(*j, i);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_;
  std::deque<Job*> queue_;  // jobs with parts not yet taken, oldest first
  bool quit_ = false;
};

// One for the process, made at first use with a helper for every other core.
Workers& sharedWorkers();

}  // namespace pw::render
