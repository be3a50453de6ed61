// The headless runner: runs a scene on the virtual clock at a fixed step,
// feeds it scripted input ("SECONDS ACTION ARGS" lines), and writes
// screenshots and JSON dumps of the whole state. Tests and tools use it.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pw {

class Engine;

// 1/64 s: binary-exact, so scripted times and held durations add up exactly.
constexpr double kHeadlessStep = 1.0 / 64.0;

struct ScriptedAction {
  double at = 0;
  std::string verb;
  std::vector<std::string> args;
  int line = 0;
};

struct RunOptions {
  std::string scene;
  double seconds = 0;
  std::string inputFile;
  std::string shot;
  std::string dump;
  double every = 0;
};

// Parses an input script; false with "line N: why" in error.
bool parseInputScript(const std::string& text, std::vector<ScriptedAction>& out, std::string& error);
// Applies one action now; false with a message when it cannot.
bool applyAction(Engine& e, const ScriptedAction& a, std::string& error);
// The state document of the dump.
nlohmann::json dumpState(Engine& e);
// The whole run; returns the process exit code.
int runHeadless(Engine& e, const RunOptions& o);

}  // namespace pw
