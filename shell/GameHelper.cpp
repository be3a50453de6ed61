/*
 * Holds the settings shared across scenes, such as language, difficulty and store links, and
 * carries out the menu's actions on links, sharing, consent and adverts. ResetStatics gives the
 * shared values their starting state, taking the store parts from a config file read once. Links
 * go through AdultGate, which opens them after a right answer; a share sheet takes the same way,
 * with shareNow as the method to call afterwards. Adverts run in a cycle: one is requested, shown
 * if it has loaded, and the next is requested.
 */
#include "GameHelper.h"

#include <nlohmann/json.hpp>

#include "AdultGate.h"
#include "Language.h"
#include "pollywick/clock.h"
#include "pollywick/json_file.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/process_state.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

// These definitions stand above the registrations at the end of the file: statics of one source
// file are set up in order, so the strings exist before ResetStatics is handed over.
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

// The built-in values, used for a key the file leaves out, or for all four when the file is
// missing or refused.
struct AppConfig {
  std::string applicationId = "org.pollywick.app";
  std::string publisherName = "Marvolt";
  std::string storeWebAddress = "https://apps.pollywick.org";
  std::string advertUnitId = "pollywick-interstitial-unset";
};

// What config/app.json may hold; anything else is a mistake worth naming.
constexpr pw::KeyRule kConfigKeys[] = {
    {"applicationId", pw::ValueKind::String, {}, "the app's id in store links"},
    {"publisherName", pw::ValueKind::String, {}, "the publisher's name in store searches"},
    {"storeWebAddress", pw::ValueKind::String, {}, "the store's web address"},
    {"advertUnitId", pw::ValueKind::String, {}, "the interstitial advert's unit"},
};

AppConfig readConfig() {
  AppConfig c;
  std::string file = pw::findResource("config/app", {".json"});
  if (file.empty()) {
    pw::log().warn("missing config/app.json (looked in " + pw::resourceRoots() + "); using built-in store settings");
    return c;
  }
  nlohmann::json j;
  std::string text, error;
  // A file that fails either step is ignored as a whole, so good keys beside a bad one are not
  // used.
  if (!pw::readJsonFile(file, j, text, error) || !pw::checkJsonObject(file, text, j, "", kConfigKeys, error)) {
    pw::log().warn(error + "; using built-in store settings");
    return c;
  }
  // value() keeps the built-in when the key is absent, but throws if the stored value is of
  // another type, so the check against kConfigKeys has to come before it.
  c.applicationId = j.value("applicationId", c.applicationId);
  c.publisherName = j.value("publisherName", c.publisherName);
  c.storeWebAddress = j.value("storeWebAddress", c.storeWebAddress);
  c.advertUnitId = j.value("advertUnitId", c.advertUnitId);
  return c;
}

}  // namespace

void GameHelper::ResetStatics() {
  // Read on the first call only: later resets restore the same settings without touching the file
  // again.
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
  // Drops an advert requested before the reset; the next RequestInterstitial creates one with the
  // unit id set above.
  interstitial.reset();
}

void GameHelper::RequestInterstitial() {
  pw::log().debug("*** RequestInterstitial");
  // Replaces the advert held so far, which the unique_ptr destroys. The result can be null, so it
  // is tested before loading.
  interstitial = pw::platform().adverts().createInterstitial(ADVERT_UNIT_ID);
  if (interstitial) interstitial->loadAd(pw::AdRequest{});
}

void GameHelper::ShowIntestitial() {
  pw::log().debug("*** ShowIntestitial");
  // With no loaded advert nothing is shown and the caller goes straight on; a new one is requested
  // either way.
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    pw::gameTime().timeScale = 1;
  }
  RequestInterstitial();
}

void GameHelper::start() {
  // English, and any other code: the scene's own labels.
  if (const char* t = Language::pick(Texts::kRate); t && txtRate) txtRate->text = t;
  // As with the other labels, a null text or an unset label leaves the scene as it is.
  if (const char* t = Language::pick(Texts::kMoreGames); t && txtMoreGames) txtMoreGames->text = t;
  if (const char* t = Language::pick(Texts::kShare); t && txtShare) txtShare->text = t;
}

// A link leaves the app: a grown-up opens it, past the scene's gate.
void GameHelper::openLinkRate() { AdultGate::openLink(URL_ANDROID_MARKET_GAME); }
void GameHelper::openRate() { openLinkRate(); }
void GameHelper::openLinkMarvolt() { AdultGate::openLink(URL_ANDROID_MARKET_MARVOLT); }
void GameHelper::openLink(std::string socialLink) { AdultGate::openLink(socialLink); }

void GameHelper::openGDPRdialog() {
  if (GDPRLayer) GDPRLayer->setActive(true);
}

void GameHelper::closeGDPRdialog(bool acepta) {
  // The answer goes both to the static, for code in this run, and to the settings as 1 or 0.
  GDPR_ACCEPTED = acepta;
  pw::settings().setInt("GDPR_ACCEPTED", acepta ? 1 : 0);
  if (GDPRLayer) GDPRLayer->setActive(false);
}

void GameHelper::shareGame() {
  pw::Platform& p = pw::platform();
  if (p.isEditor()) return;
  // A share sheet leaves the app as a link does: a grown-up opens it, past the gate.
  if (p.android() || p.host().hasShareSheet()) {
    // The gate finds the method by its registered name, so "shareNow" must match the registration
    // below. After a right answer it calls shareNow on a script of this same object.
    AdultGate::askThen(self(), "shareNow");
    return;
  }
  // Without a share sheet no question is asked, as shareNow then ends at the clipboard unless the
  // host takes the share itself.
  shareNow();
}

void GameHelper::shareNow() {
  pw::Platform& p = pw::platform();
  if (pw::AndroidBridge* bridge = p.android()) {
    const std::string intentClass = "android.content.Intent";
    int intent = bridge->newObject(intentClass);
    // Reads a constant of the Intent class by field name. A BridgeArg here pairs a text with an
    // object number; texts go with 0.
    auto constant = [&](const char* field) { return pw::BridgeArg{bridge->staticString(intentClass, field), 0}; };
    bridge->call(intent, "setAction", {constant("ACTION_SEND")});
    bridge->call(intent, "putExtra", {constant("EXTRA_TITLE"), {SHARE_title, 0}});
    bridge->call(intent, "putExtra", {constant("EXTRA_TEXT"), {URL_ANDROID_PLAYSTORE_GAME, 0}});
    bridge->call(intent, "putExtra", {constant("EXTRA_SUBJECT"), {SHARE_subject, 0}});
    bridge->call(intent, "setType", {{"text/plain", 0}});
    // The intent must be complete by now, as this call hands it to Android. It is passed by its
    // object number, not as text.
    bridge->call(bridge->currentActivity(), "startActivity", {{"", intent}});
    return;
  }
  // True means that the host has taken over the share; false falls through to the clipboard.
  if (p.host().share(SHARE_title, URL_ANDROID_PLAYSTORE_GAME, SHARE_subject)) return;
  // A desktop has no share sheet: the link goes to the clipboard, and a
  // short note says so in the child's language.
  p.copyToClipboard(URL_ANDROID_PLAYSTORE_GAME);
  p.toast(Language::pick(Texts::kLinkCopied));
}

static const bool registeredState = pw::registerProcessState("GameHelper", &GameHelper::ResetStatics);
// These names are how other code reaches the methods: AdultGate looks up "shareNow" here, and
// without that entry a right answer would close the gate and share nothing. "openLinkRate" and
// "openRate" are bound to the same method.
static const bool registered = pw::ScriptClass<GameHelper>("GameHelper")
                                   .field("GDPRLayer", &GameHelper::GDPRLayer)
                                   .field("txtRate", &GameHelper::txtRate)
                                   .field("txtMoreGames", &GameHelper::txtMoreGames)
                                   .field("txtShare", &GameHelper::txtShare)
                                   .method("openRate", &GameHelper::openRate)
                                   .method("openLinkRate", &GameHelper::openRate)
                                   .method("openLinkMarvolt", &GameHelper::openLinkMarvolt)
                                   .method("openLink", &GameHelper::openLink)
                                   .method("openGDPRdialog", &GameHelper::openGDPRdialog)
                                   .method("closeGDPRdialog", &GameHelper::closeGDPRdialog)
                                   .method("shareGame", &GameHelper::shareGame)
                                   .method("shareNow", &GameHelper::shareNow)
                                   .staticField("IDIOMA", &GameHelper::IDIOMA)
                                   .staticField("DIFICULTAD", &GameHelper::DIFICULTAD)
                                   .staticField("GDPR_ACCEPTED", &GameHelper::GDPR_ACCEPTED)
                                   .staticField("URL_ANDROID_MARKET_MARVOLT", &GameHelper::URL_ANDROID_MARKET_MARVOLT)
                                   .staticField("URL_ANDROID_MARKET_GAME", &GameHelper::URL_ANDROID_MARKET_GAME)
                                   .staticField("URL_ANDROID_PLAYSTORE_GAME", &GameHelper::URL_ANDROID_PLAYSTORE_GAME)
                                   .staticField("SHARE_title", &GameHelper::SHARE_title)
                                   .staticField("SHARE_subject", &GameHelper::SHARE_subject);
