/*
 * The handler does one assignment to a sig_atomic_t, which is safe inside a signal, and the loops
 * poll that value through stopSignal().
 */
#include <csignal>

#include "engine/runner/headless.h"

namespace pw {

namespace {
// Zero means no signal yet; a later signal overwrites an earlier one, so the last to arrive is
// reported.
volatile std::sig_atomic_t gStop = 0;
extern "C" void onStopSignal(int sig) { gStop = sig; }
}  // namespace

void installStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int stopSignal() { return gStop; }

}  // namespace pw
