#include "pollywick/clock.h"

namespace pw {

Time& gameTime() {
  static Time t;
  return t;
}

}  // namespace pw
