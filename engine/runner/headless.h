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
// The longest run, in game time, a command line or a script may ask for.
constexpr double kMaxRunSeconds = 24 * 3600.0;
// Input scripts larger than this are refused rather than read.
constexpr size_t kMaxInputScriptBytes = 64u << 20;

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
  bool drawEachFrame = false;  // as a window does, so a shot shows what a window would
};

// Parses an input script; false with "line N: why" in error. Every number is
// checked here, once: a finger is a whole number, positions and tilts finite
// and within float range, times finite and within a day.
bool parseInputScript(const std::string& text, std::vector<ScriptedAction>& out, std::string& error);
// Strict decimal numbers for scripts and the command line: the whole text,
// finite, in range; no hex, no trailing junk.
bool parseFinite(const std::string& text, double& out);
bool parseFloat(const std::string& text, float& out);
bool parseWhole(const std::string& text, long long& out);

// Applies one action now; false with a message when it cannot.
bool applyAction(Engine& e, const ScriptedAction& a, std::string& error);
// The state document of the dump.
nlohmann::json dumpState(Engine& e);
// A document as written for tools: text that is not valid UTF-8 (a name read
// from a file) is replaced, never a reason to fail.
std::string dumpText(const nlohmann::json& doc, int indent = -1);
// SIGTERM, SIGINT and SIGHUP ask the run (headless or window) to end at the
// next frame, cleanly; stopSignal() is the signal that asked, or 0.
void installStopSignals();
int stopSignal();

// The whole run; returns the process exit code (128 + the signal when one
// stopped it).
int runHeadless(Engine& e, const RunOptions& o);

}  // namespace pw
