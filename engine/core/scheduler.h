// Timed routines started by method name and delayed calls by method name,
// once or repeating: they belong to a script and stop when its object goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pollywick/routine.h"

namespace pw {

class Script;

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
  // The earliest game time at which a routine or delayed call is due;
  // infinity when none waits. A routine waiting for the next frame is due now.
  double nextDue() const;
  void clear();
  size_t routineCount() const;
  size_t invokeCount() const { return invokes_.size(); }

 private:
  // Owners are checked by their object's id before each call: a routine or
  // call whose object has gone is dropped without touching it.
  struct Running {
    Script* owner;
    uint64_t objectId;
    std::string name;
    Routine routine;
  };
  struct Delayed {
    Script* owner;
    uint64_t objectId;
    std::string method;
    double at;
    float rate;  // <= 0: once
    bool cancelled = false;
  };
  std::vector<Running> running_;
  std::vector<Delayed> invokes_;
};

// The current scene's scheduler; without a scene, a stand-alone one.
Scheduler& scheduler();
void setCurrentScheduler(Scheduler* s);

}  // namespace pw
