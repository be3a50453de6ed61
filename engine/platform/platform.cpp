/*
 * Carries the app's requests to the desktop: links, the clipboard, the screen saver, the time and
 * adverts. Each request is noted in the one shared Platform, and in headless mode it goes no
 * further, so SDL is not called. A toast lasts only as tick counts it down, so tick has to be
 * called regularly with the time passed.
 */
#include "pollywick/platform.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "pollywick/log.h"

namespace pw {

namespace {
// Never reports itself loaded, so a caller that asks before showing goes on without an advert.
class OfflineInterstitial : public InterstitialAd {
 public:
  void loadAd(const AdRequest&) override {}
  bool isLoaded() const override { return false; }
  void show() override {}
};
}  // namespace

// Calls back before returning, so whatever the callback uses must be ready before this call.
void OfflineAdverts::initialize(std::function<void()> onComplete) {
  if (onComplete) onComplete();
}

std::unique_ptr<InterstitialAd> OfflineAdverts::createInterstitial(const std::string&) {
  return std::make_unique<OfflineInterstitial>();
}

// The first variable that yields a language wins: "pt_BR:pt" is cut at the colon and gives "pt". A
// value that does not start with two letters is passed over for the next variable.
std::string detectSystemLanguage() {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    s = s.substr(0, s.find(':'));
    if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return "en";
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) &&
        std::isalpha(static_cast<unsigned char>(s[1])))
      return {static_cast<char>(std::tolower(s[0])), static_cast<char>(std::tolower(s[1]))};
  }
  return "en";
}

Platform::Platform() : adverts_(std::make_unique<OfflineAdverts>()), host_(std::make_unique<HostServices>()) {}
Platform::~Platform() = default;

bool Platform::openURL(const std::string& url) {
  size_t scheme = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
  bool clean = url.find_first_of(" \t\r\n\"'<>\\`{}|^") == std::string::npos;
  // Refuses control characters and bytes outside ASCII, so an international address must come
  // already encoded.
  for (char ch : url) clean = clean && static_cast<unsigned char>(ch) >= 0x21 && static_cast<unsigned char>(ch) < 0x7f;
  // A host must follow the scheme: "https:///etc" or "http://" alone are not links.
  bool host = scheme && url.size() > scheme && url[scheme] != '/' && url[scheme] != '.' && url[scheme] != ':';
  if (!scheme || !clean || !host) {
    log().debug("refused link: " + url);
    return false;
  }
  // A classroom kiosk never lets a child out of the app, whatever asked.
  if (kiosk_) {
    log().debug("kiosk: no link opens: " + url);
    return false;
  }
  // Noted after the checks but before SDL is asked, so it holds accepted links, including any the
  // desktop then fails to open.
  opened_.push_back(url);
  log().debug("open link: " + url);
  if (headless_) return true;
  // SDL hands the link to the desktop's opener directly, with no shell.
  if (SDL_OpenURL(url.c_str()) != 0) {
    log().warn("cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void Platform::copyToClipboard(const std::string& text) {
  // Kept even when SDL refuses the text.
  clipboard_ = text;
  if (!headless_ && SDL_SetClipboardText(text.c_str()) != 0)
    log().warn(std::string("cannot use the clipboard: ") + SDL_GetError());
}

void Platform::toast(const std::string& text, float seconds) {
  toast_ = text;
  toastLeft_ = seconds;
}

void Platform::tick(float dt) {
  if (toastLeft_ <= 0) return;
  toastLeft_ -= dt;
  if (toastLeft_ <= 0) toast_.clear();
}

void Platform::keepScreenOn(bool on) {
  screenOn_ = on;
  if (headless_) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

std::string Platform::localTime(const char* format) const {
  std::time_t t = clock_ ? static_cast<std::time_t>(clock_()) : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[128];
  // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

// headless_ and kiosk_ are left as they are.
void Platform::reset() {
  clock_ = nullptr;
  adverts_ = std::make_unique<OfflineAdverts>();
  android_.reset();
  host_ = std::make_unique<HostServices>();
  clipboard_.clear();
  toast_.clear();
  toastLeft_ = 0;
  opened_.clear();
  quitRequested_ = false;
  screenOn_ = false;
}

Platform& platform() {
  static Platform p;
  return p;
}

}  // namespace pw
