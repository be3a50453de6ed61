/*
 * Hands every caller the same generator, built on first use.
 */
#include "pollywick/random.h"

namespace pw {

Random& rng() {
  static Random r;
  return r;
}

}  // namespace pw
