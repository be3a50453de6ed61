/*
 * Keeps one reset function per owner and runs them in name order; registering an owner again
 * replaces its function.
 */
#include "pollywick/process_state.h"

#include <map>

#include "engine/platform/engine_side.h"

namespace pw {

namespace {
std::map<std::string, std::function<void()>>& resets() {
  // Built on first use, whatever the static initialisation order.
  static std::map<std::string, std::function<void()>> r;
  return r;
}
}  // namespace

bool registerProcessState(const std::string& owner, std::function<void()> reset) {
  resets()[owner] = std::move(reset);
  return true;
}

void resetProcessState() {
  for (auto& [owner, reset] : resets()) reset();
}

}  // namespace pw
