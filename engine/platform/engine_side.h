// What only the engine, its tools and tests do with the platform folder's
// services (the platform, the settings store, the clock, the log, the state
// kept across scenes, threads a game waits for, the user's folders):
// scripts get these through the public folder to use and to read, never to
// replace, reset or drive.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"

namespace pw {

struct EnginePlatform {
  static void setSystemLanguage(std::string code) { platform().systemLanguage_ = std::move(code); }
  static void setHeadless(bool on) { platform().headless_ = on; }
  static void setKiosk(bool on) { platform().kiosk_ = on; }
  static void setAdverts(std::unique_ptr<AdvertsService> a) { platform().adverts_ = std::move(a); }
  static void setHost(std::unique_ptr<HostServices> h) { platform().host_ = std::move(h); }
  static void setAndroid(std::unique_ptr<AndroidBridge> b) { platform().android_ = std::move(b); }
  // Tests set the wall clock (seconds since the epoch) to cross a second on purpose.
  static void setClock(std::function<long long()> c) { platform().clock_ = std::move(c); }
  static void tick(float dt) { platform().tick(dt); }
  static void reset() { platform().reset(); }
};

struct EngineSettings {
  static void open(Settings& s, const std::string& path) { s.open(path); }
};

// The clock as the frame loop advances it.
Time& engineTime();

struct EngineLog {
  static void setVerbose(bool v) { log().verbose_ = v; }
  // Forgets the lines and problems so far, as a new engine or test starts.
  static void clear() { log().clear(); }
};

// Puts everything registered with registerProcessState back.
void resetProcessState();

// The end of a headless frame: every background task that runs is waited for.
void settleBackgroundTasks();

// For our tools and tests: HOME, every XDG folder and the pictures folder
// point into a new temporary folder for as long as this lives (and what it
// starts inherits them), so nothing they run reads or writes a user's
// settings, paintings or album. The folder goes at the end.
class OwnFolders {
 public:
  explicit OwnFolders(const std::string& who);
  ~OwnFolders();
  OwnFolders(const OwnFolders&) = delete;
  OwnFolders& operator=(const OwnFolders&) = delete;
  const std::string& root() const { return root_; }  // empty when none could be made

 private:
  std::string root_;
};

}  // namespace pw
