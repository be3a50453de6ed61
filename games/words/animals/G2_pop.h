// A small bounce of the animal card when the page turns, so every touch of
// an arrow answers at once: plays one animator state of its own object.
#pragma once
#include <string>

#include "pollywick/script.h"

class G2_pop : public pw::Script {
 public:
  std::string state = "Aparecer";

  void pop();
};
