// Recording doubles for the services a desktop cannot have.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/engine_side.h"
#include "pollywick/platform.h"

// Adverts that can be told to report "loaded"; every call is written down.
struct AdvertLog {
  // In the order they were made, across the service and all the adverts it created.
  std::vector<std::string> calls;
  // Read when an advert is asked to load, so a later change affects only later requests.
  bool loads = false;
};

// The log is shared with the test and with each advert, so it can still be read after the service
// or an advert is gone.
class RecordingAdverts : public pw::AdvertsService {
 public:
  explicit RecordingAdverts(std::shared_ptr<AdvertLog> log) : log_(std::move(log)) {}
  void initialize(std::function<void()> done) override {
    log_->calls.push_back("Initialize");
    // Calls back at once, before initialize returns; an empty callback is allowed.
    if (done) done();
  }
  std::unique_ptr<pw::InterstitialAd> createInterstitial(const std::string& unit) override {
    log_->calls.push_back("Create " + unit);
    return std::make_unique<Ad>(log_);
  }

 private:
  struct Ad : pw::InterstitialAd {
    explicit Ad(std::shared_ptr<AdvertLog> l) : log(std::move(l)) {}
    void loadAd(const pw::AdRequest&) override {
      log->calls.push_back("LoadAd");
      loaded = log->loads;
    }
    bool isLoaded() const override {
      // Even this const query is recorded, so tests can see that it was asked before a show.
      log->calls.push_back("IsLoaded");
      return loaded;
    }
    // loaded is left as it was: an advert that has been shown still reports itself loaded.
    void show() override { log->calls.push_back("Show"); }
    std::shared_ptr<AdvertLog> log;
    bool loaded = false;
  };
  std::shared_ptr<AdvertLog> log_;
};

// The platform takes ownership of the service; the caller keeps the log to read and clear.
inline std::shared_ptr<AdvertLog> installRecordingAdverts(bool loads) {
  auto log = std::make_shared<AdvertLog>();
  log->loads = loads;
  pw::EnginePlatform::setAdverts(std::make_unique<RecordingAdverts>(log));
  return log;
}

// An Android bridge that writes each call as one line.
class RecordingBridge : public pw::AndroidBridge {
 public:
  std::vector<std::string> calls;
  int newObject(const std::string& cls) override {
    calls.push_back("new " + cls);
    // Handles count from 1, because 0 in an argument means that it is text and not an object.
    return ++handles_;
  }
  std::string staticString(const std::string& cls, const std::string& field) override { return cls + "." + field; }
  void call(int object, const std::string& method, const std::vector<pw::BridgeArg>& args) override {
    // For example, method "put" on object 2 with the text "a" and object 1 gives "#2 put(a, #1)".
    std::string line = "#" + std::to_string(object) + " " + method + "(";
    for (size_t i = 0; i < args.size(); ++i)
      line += (i ? ", " : "") + (args[i].object ? "#" + std::to_string(args[i].object) : args[i].text);
    calls.push_back(line + ")");
  }
  // A fixed handle far above the first ones newObject gives out, so the activity is easy to tell
  // apart in the lines.
  int currentActivity() override { return 100; }

 private:
  int handles_ = 0;
};
