/*
 * Holds the process's one pool in a function-local static, whose first construction is
 * thread-safe.
 */
#include "engine/render/workers.h"

#include <algorithm>

namespace pw::render {

Workers& sharedWorkers() {
  // hardware_concurrency may return 0; without the max the unsigned subtraction would wrap.
  static Workers workers(port::kThreads ? std::max(1u, std::thread::hardware_concurrency()) - 1 : 0);
  return workers;
}

}  // namespace pw::render
