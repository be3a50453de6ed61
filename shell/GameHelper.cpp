#include "shell/GameHelper.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/paths.h"

int GameHelper::IDIOMA = 1;
int GameHelper::DIFICULTAD = 1;
bool GameHelper::GDPR_ACCEPTED = true;
std::string GameHelper::URL_ANDROID_MARKET_MARVOLT;
std::string GameHelper::URL_ANDROID_MARKET_GAME;
std::string GameHelper::URL_ANDROID_PLAYSTORE_GAME;
std::string GameHelper::SHARE_title = "Pollywick 3";
std::string GameHelper::SHARE_subject = "Marvolt games";
std::unique_ptr<pw::InterstitialAd> GameHelper::interstitial;
std::string GameHelper::ADVERT_UNIT_ID;

namespace {

struct AppConfig {
  std::string applicationId = "org.pollywick.app";
  std::string publisherName = "Marvolt";
  std::string storeWebAddress = "https://apps.pollywick.org";
  std::string advertUnitId = "pollywick-interstitial-unset";
};

AppConfig readConfig() {
  AppConfig c;
  std::string file = pw::findResource("config/app", {".json"});
  if (file.empty()) {
    pw::log().warn("missing config/app.json (looked in " + pw::resourceRoots() + "); using built-in store settings");
    return c;
  }
  try {
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in);
    c.applicationId = j.value("applicationId", c.applicationId);
    c.publisherName = j.value("publisherName", c.publisherName);
    c.storeWebAddress = j.value("storeWebAddress", c.storeWebAddress);
    c.advertUnitId = j.value("advertUnitId", c.advertUnitId);
  } catch (const std::exception& e) {
    pw::log().warn(file + ": " + e.what() + "; using built-in store settings");
  }
  return c;
}

}  // namespace

void GameHelper::ResetStatics() {
  static const AppConfig cfg = readConfig();
  IDIOMA = 1;
  DIFICULTAD = 1;
  GDPR_ACCEPTED = true;
  URL_ANDROID_MARKET_MARVOLT = "market://search?q=pub:" + cfg.publisherName;
  URL_ANDROID_MARKET_GAME = "market://details?id=" + cfg.applicationId;
  URL_ANDROID_PLAYSTORE_GAME = cfg.storeWebAddress + "/store/apps/details?id=" + cfg.applicationId;
  SHARE_title = "Pollywick 3";
  SHARE_subject = "Marvolt games";
  ADVERT_UNIT_ID = cfg.advertUnitId;
  interstitial.reset();
}

void GameHelper::RequestInterstitial() {
  pw::log().debug("*** RequestInterstitial");
  interstitial = pw::platform().adverts().CreateInterstitial(ADVERT_UNIT_ID);
  if (interstitial) interstitial->LoadAd(pw::AdRequest{});
}

void GameHelper::ShowIntestitial() {
  pw::log().debug("*** ShowIntestitial");
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    pw::gameTime().timeScale = 1;
  }
  RequestInterstitial();
}

static const bool registered = pw::ScriptClass<GameHelper>("GameHelper")
                                   .staticField("IDIOMA", &GameHelper::IDIOMA)
                                   .staticField("DIFICULTAD", &GameHelper::DIFICULTAD)
                                   .staticField("GDPR_ACCEPTED", &GameHelper::GDPR_ACCEPTED)
                                   .staticField("URL_ANDROID_MARKET_MARVOLT", &GameHelper::URL_ANDROID_MARKET_MARVOLT)
                                   .staticField("URL_ANDROID_MARKET_GAME", &GameHelper::URL_ANDROID_MARKET_GAME)
                                   .staticField("URL_ANDROID_PLAYSTORE_GAME", &GameHelper::URL_ANDROID_PLAYSTORE_GAME)
                                   .staticField("SHARE_title", &GameHelper::SHARE_title)
                                   .staticField("SHARE_subject", &GameHelper::SHARE_subject);
