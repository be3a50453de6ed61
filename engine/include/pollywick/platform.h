// Platform services: system language, links, quitting, keeping the screen
// awake, and the services a desktop cannot really have (adverts), behind
// interfaces with a desktop implementation that does the sensible thing.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pw {

// ---- Adverts --------------------------------------------------------------
struct AdRequest {};  // built with no options: no consent flag, no targeting

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

class AdvertsService {
 public:
  virtual ~AdvertsService() = default;
  virtual void initialize(std::function<void()> onComplete) = 0;
  virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
  // False where no advert can ever show, so asking for consent means nothing.
  virtual bool canEverShow() const { return true; }
};

// The desktop build is offline: it initialises and never loads an advert.
class OfflineAdverts : public AdvertsService {
 public:
  void initialize(std::function<void()> onComplete) override;
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
  bool canEverShow() const override { return false; }
};

// ---- The Android bridge -----------------------------------------------------
// The small part of a bridge to Android classes that sharing needs: objects by
// handle, static string fields, and calls with string or object arguments.
// Only an Android build has one; tests use a recording double.
struct BridgeArg {
  std::string text;
  int object = 0;  // non-zero: a handle instead of a string
};

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  virtual int newObject(const std::string& className) = 0;
  virtual std::string staticString(const std::string& className, const std::string& field) = 0;
  virtual void call(int object, const std::string& method, const std::vector<BridgeArg>& args) = 0;
  virtual int currentActivity() = 0;
};

// ---- The host system's own services ------------------------------------------
// What a host beyond the desktop offers, such as a browser: its share sheet,
// and downloads for saved pictures. The desktop's does nothing, and the
// callers keep their desktop behaviour.
class HostServices {
 public:
  virtual ~HostServices() = default;
  // Whether there is a share sheet: it leaves the app, as a link does.
  virtual bool hasShareSheet() const { return false; }
  // Offers a text to the system's share sheet; false where there is none.
  virtual bool share(const std::string& /*title*/, const std::string& /*text*/, const std::string& /*subject*/) {
    return false;
  }
  // A picture was saved at path: the host hands it on where its user finds it.
  virtual void pictureSaved(const std::string& /*path*/) {}
  // Saved pictures go to the user's downloads, not to a folder of ours.
  virtual bool picturesDownloaded() const { return false; }
};

// ---- Language -------------------------------------------------------------
// Two-letter code of the user's language from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG, in that order; "en" when none says.
std::string detectSystemLanguage();

// ---- The platform -----------------------------------------------------------
// Scripts use the services; what they are, the language, and the run's kind
// are set by the engine alone (engine/platform/engine_side.h).
class Platform {
 public:
  Platform();
  ~Platform();

  const std::string& systemLanguage() const { return systemLanguage_; }
  bool headless() const { return headless_; }
  bool kiosk() const { return kiosk_; }  // a classroom kiosk: the parents' page offers no way out

  AdvertsService& adverts() { return *adverts_; }
  HostServices& host() { return *host_; }
  AndroidBridge* android() { return android_.get(); }

  // The desktop's stand-in for a share sheet.
  void copyToClipboard(const std::string& text);
  const std::string& clipboard() const { return clipboard_; }
  // A short message over everything, gone after a few seconds.
  void toast(const std::string& text, float seconds = 3.f);
  const std::string& toastText() const { return toast_; }
  float toastLeft() const { return toastLeft_; }

  // Opens a web link in the user's browser, never through a shell. Only
  // http and https are opened; headless runs record the link and open nothing.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedLinks() const { return opened_; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void keepScreenOn(bool on);
  bool screenKeptOn() const { return screenOn_; }
  bool isEditor() const { return false; }

  // The local wall clock, formatted with strftime.
  std::string localTime(const char* format) const;

 private:
  friend struct EnginePlatform;
  void tick(float dt);
  void reset();

  std::string systemLanguage_ = "en";
  bool headless_ = true;
  bool kiosk_ = false;
  std::unique_ptr<AdvertsService> adverts_;
  std::unique_ptr<AndroidBridge> android_;
  std::unique_ptr<HostServices> host_;
  std::string clipboard_;
  std::function<long long()> clock_;
  std::string toast_;
  float toastLeft_ = 0;
  std::vector<std::string> opened_;
  bool quitRequested_ = false;
  bool screenOn_ = false;
};

Platform& platform();

}  // namespace pw
