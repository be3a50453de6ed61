// What only the engine, its tools and tests set of the platform, the settings
// store and the clock: scripts get these through the public folder to use
// and to read, never to replace, reset or drive.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "pollywick/clock.h"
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

}  // namespace pw
