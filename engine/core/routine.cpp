/*
 * Runs the scripts' coroutines and delayed method calls on game time. A wait stores its wake time
 * and earliest frame in the routine's promise; tick() resumes the routines that are due and then
 * makes the delayed calls. Stopping or cancelling only marks an entry, and tick() removes it after
 * its loop, so a routine or call may stop its own script's entries while the lists are being
 * walked.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <limits>

#include "pollywick/clock.h"
#include "pollywick/handle.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/script.h"

namespace pw {

// Fixed steps of 1/60 s do not add up exactly; a wait that ends within this of
// the frame's time ends on that frame.
constexpr double kTimeEpsilon = 1e-6;

bool Routine::ready(double now, long frame) const {
  if (done()) return false;
  auto& p = h_.promise();
  // Both must hold: after a wait of 0 seconds the time is due at once, but the frame test still
  // keeps the routine until the next frame.
  return frame >= p.notBeforeFrame && now + kTimeEpsilon >= p.wakeAt;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wakeAt = gameTime().time + t;
  h.promise().notBeforeFrame = gameTime().frameCount + 1;
}

void WaitNextFrame::await_suspend(Routine::Handle h) const noexcept {
  // With 0 only the frame number decides, and nextDue() reports the routine as due already.
  h.promise().wakeAt = 0;
  h.promise().notBeforeFrame = gameTime().frameCount + 1;
}

void Scheduler::start(Script* owner, const std::string& name, Routine r) {
  running_.push_back({owner, owner ? objectId(&owner->gameObject()) : 0, name, std::move(r)});
  // Like a call: runs at once up to its first wait. Resume through an index,
  // since the routine may start others and grow the list.
  size_t i = running_.size() - 1;
  running_[i].routine.resume();
}

void Scheduler::stopAll(Script* owner) {
  for (auto& r : running_)
    if (r.owner == owner) r.owner = nullptr;
}

void Scheduler::cancelAll(Script* owner) {
  stopAll(owner);
  cancelInvokes(owner);
}

void Scheduler::invoke(Script* owner, const std::string& method, float delay, float rate) {
  invokes_.push_back(
      {owner, owner ? objectId(&owner->gameObject()) : 0, method, gameTime().time + std::max(0.f, delay), rate});
}

void Scheduler::cancelInvoke(Script* owner, const std::string& method) {
  for (auto& d : invokes_)
    if (d.owner == owner && d.method == method) d.cancelled = true;
}

void Scheduler::cancelInvokes(Script* owner) {
  for (auto& d : invokes_)
    if (d.owner == owner) d.cancelled = true;
}

bool Scheduler::isInvoking(const Script* owner, const std::string& method) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const Delayed& d) { return !d.cancelled && d.owner == owner && d.method == method; });
}

void Scheduler::tick() {
  const double now = gameTime().time;
  const long frame = gameTime().frameCount;
  for (size_t i = 0; i < running_.size(); ++i) {
    // Checked by id before the owner is used, since the script may have been freed with its
    // object.
    if (running_[i].owner && running_[i].objectId && !resolveObject(running_[i].objectId)) running_[i].owner = nullptr;
    if (running_[i].owner && running_[i].routine.ready(now, frame)) running_[i].routine.resume();
  }
  std::erase_if(running_, [](const Running& r) { return !r.owner || r.routine.done(); });

  // Delayed calls fire in the order they fall due; calls added while firing
  // wait for the next frame.
  size_t count = invokes_.size();
  for (size_t i = 0; i < count; ++i) {
    if (invokes_[i].cancelled) continue;
    if (invokes_[i].objectId && !resolveObject(invokes_[i].objectId)) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (invokes_[i].at > now + kTimeEpsilon) continue;
    // A copy, because the called method may add delayed calls and so move the list's storage.
    Delayed d = invokes_[i];
    if (d.rate > 0) {
      // Counted from the due time, not from now, so late frames do not add up: due at 1.0 and run
      // at 1.2 with rate 0.5, it is next due at 1.5. One tick makes the call once at most.
      invokes_[i].at += d.rate;
    } else {
      // Marked before the call, so the method can schedule itself again and isInvoking() no longer
      // counts this one.
      invokes_[i].cancelled = true;
    }
    if (d.owner && !d.owner->callMethod(d.method))
      log().warnOnce("invoke:" + d.method,
                     "delayed call to unknown method \"" + d.method + "\" on " + d.owner->type().name);
  }
  std::erase_if(invokes_, [](const Delayed& d) { return d.cancelled; });
}

// Infinity when nothing waits; a result that is not in the future means something is due.
double Scheduler::nextDue() const {
  double due = std::numeric_limits<double>::infinity();
  for (const auto& r : running_)
    if (r.owner && !r.routine.done()) due = std::min(due, r.routine.wakeAt());
  for (const auto& d : invokes_)
    if (!d.cancelled) due = std::min(due, d.at);
  return due;
}

void Scheduler::clear() {
  running_.clear();
  invokes_.clear();
}

size_t Scheduler::routineCount() const {
  return static_cast<size_t>(
      std::count_if(running_.begin(), running_.end(), [](const Running& r) { return r.owner && !r.routine.done(); }));
}

namespace {
Scheduler* gCurrentScheduler = nullptr;
}

// Falls back to one shared scheduler while none is set. setCurrentScheduler() keeps a bare
// pointer, so it must be reset before that scheduler goes.
Scheduler& scheduler() {
  if (gCurrentScheduler) return *gCurrentScheduler;
  static Scheduler standalone;
  return standalone;
}

void setCurrentScheduler(Scheduler* s) { gCurrentScheduler = s; }

}  // namespace pw
