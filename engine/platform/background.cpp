#include "pollywick/background.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/platform/engine_side.h"
#include "pollywick/port.h"

namespace pw {

namespace {
std::mutex gMutex;
std::vector<BackgroundTask*> gTasks;
}  // namespace

BackgroundTask::BackgroundTask() {
  std::lock_guard<std::mutex> l(gMutex);
  gTasks.push_back(this);
}

BackgroundTask::~BackgroundTask() {
  {
    std::lock_guard<std::mutex> l(gMutex);
    std::erase(gTasks, this);
  }
  wait();
}

bool BackgroundTask::start(std::function<void()> job) {
  if (running()) return false;
  wait();
  done_ = false;
  started_ = true;
  auto run = [this, job = std::move(job)] {
    job();
    done_ = true;
  };
  // Where no thread can be had (a browser without shared memory) the job is
  // done here, and has finished when this returns.
  if (!port::startThread(thread_, run)) run();
  return true;
}

bool BackgroundTask::finished() {
  if (!started_ || !done_) return false;
  wait();
  started_ = false;
  return true;
}

void BackgroundTask::wait() {
  if (thread_.joinable()) thread_.join();
}

void settleBackgroundTasks() {
  std::vector<BackgroundTask*> all;
  {
    std::lock_guard<std::mutex> l(gMutex);
    all = gTasks;
  }
  // Tasks are made and dropped on the main thread, which is this one.
  for (BackgroundTask* t : all)
    if (t->running()) t->wait();
}

}  // namespace pw
