// Process-wide state shared by every scene (language, difficulty, consent,
// store and share settings, the current interstitial advert) and the two
// in-place shuffles the games deal with.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pollywick/platform.h"
#include "pollywick/random.h"
#include "pollywick/script.h"

namespace pw {
class SceneObject;
struct Text;
}  // namespace pw

class GameHelper : public pw::Script {
 public:
  // Instance side: the scene's consent dialog and button labels.
  pw::ObjectRef GDPRLayer;
  pw::TextRef txtRate;
  pw::TextRef txtMoreGames;
  pw::TextRef txtShare;

  void start() override;
  static void openLinkRate();
  void openRate();
  void openLinkMarvolt();
  void openLink(std::string socialLink);
  void openGDPRdialog();
  void closeGDPRdialog(bool acepta);
  void shareGame();
  void shareNow();

  static int IDIOMA;
  static int DIFICULTAD;
  static bool GDPR_ACCEPTED;
  static std::string URL_ANDROID_MARKET_MARVOLT;
  static std::string URL_ANDROID_MARKET_GAME;
  static std::string URL_ANDROID_PLAYSTORE_GAME;
  static std::string SHARE_title;
  static std::string SHARE_subject;
  static std::unique_ptr<pw::InterstitialAd> interstitial;
  // Not a field of the original table: where the advert unit id setting lives.
  static std::string ADVERT_UNIT_ID;

  // Fisher-Yates from the front with the engine's shared generator; the last
  // step always draws the last index.
  template <class T> static void RandomizeArray(std::vector<T>& array) {
    int n = static_cast<int>(array.size());
    for (int i = 0; i < n; ++i) {
      int r = pw::rng().range(i, n);
      std::swap(array[static_cast<size_t>(i)], array[static_cast<size_t>(r)]);
    }
  }

  template <class T> static std::vector<T>& Shuffle(std::vector<T>& array, pw::Random& rg) {
    int n = static_cast<int>(array.size());
    for (int i = 0; i < n - 1; ++i) {
      int j = rg.range(i, n);
      std::swap(array[static_cast<size_t>(j)], array[static_cast<size_t>(i)]);
    }
    return array;
  }

  // Interstitial adverts: each request replaces the advert object; a show
  // happens only if it has loaded, and is always followed by a new request.
  static void RequestInterstitial();
  static void ShowIntestitial();

  // Start-of-process values, with the store settings read from the app's
  // config file (config/app.json).
  static void ResetStatics();
};
