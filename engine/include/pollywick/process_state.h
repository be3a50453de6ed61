// What the app keeps for its whole run across scenes (the shared settings
// statics, the touch handler lists, the menu's parental flag), registered
// with the one place that puts it back to its start-of-process values: the
// app at start, tests before each case (engine/platform/engine_side.h).
#pragma once
#include <functional>
#include <string>

namespace pw {

// Registered once per owner from a static initialiser.
bool registerProcessState(const std::string& owner, std::function<void()> reset);

}  // namespace pw
