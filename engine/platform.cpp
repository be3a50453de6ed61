#include "engine/platform.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

#include "engine/log.h"

namespace pw {

namespace {
class OfflineInterstitial : public InterstitialAd {
 public:
  void LoadAd(const AdRequest&) override {}
  bool IsLoaded() const override { return false; }
  void Show() override {}
};
}  // namespace

// Completes before returning, so callers must be ready for the callback inside this call.
void OfflineAdverts::Initialize(std::function<void()> onComplete) {
  if (onComplete) onComplete();
}

std::unique_ptr<InterstitialAd> OfflineAdverts::CreateInterstitial(const std::string&) {
  return std::make_unique<OfflineInterstitial>();
}

std::string detectSystemLanguage() {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    // LANGUAGE may be a list: "de:en" becomes "de", and "pt_BR.UTF-8" ends as "pt". The first
    // variable with a usable value wins.
    s = s.substr(0, s.find(':'));
    if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return "en";
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && std::isalpha(static_cast<unsigned char>(s[1])))
      return {static_cast<char>(std::tolower(s[0])), static_cast<char>(std::tolower(s[1]))};
  }
  return "en";
}

Platform::Platform() : adverts_(std::make_unique<OfflineAdverts>()) {}
Platform::~Platform() = default;

bool Platform::openURL(const std::string& url) {
  bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  bool clean = url.find_first_of(" \t\r\n\"'<>\\`") == std::string::npos;
  if (!web || !clean || url.size() < 10) {
    log().debug("refused link: " + url);
    return false;
  }
  // Recorded before the attempt, so the list also holds links SDL fails to open.
  opened_.push_back(url);
  log().debug("open link: " + url);
  if (headless) return true;
  // SDL hands the link to the desktop's opener directly, with no shell.
  if (SDL_OpenURL(url.c_str()) != 0) {
    log().warn("cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void Platform::keepScreenOn(bool on) {
  screenOn_ = on;
  if (headless) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

// Leaves headless as it was.
void Platform::reset() {
  adverts_ = std::make_unique<OfflineAdverts>();
  opened_.clear();
  quitRequested_ = false;
  screenOn_ = false;
}

Platform& platform() {
  static Platform p;
  return p;
}

}  // namespace pw
