/*
 * Turns language numbers into the app's words and clip paths. The short pick reads the shared
 * GameHelper::IDIOMA and hands it to the full one, so a change of language shows at the next call;
 * byName finds a phrase to pass to either.
 */
#include "Language.h"

#include <cctype>

#include "GameHelper.h"

namespace Language {

const char* pick(int idioma, const Phrase& p, Fallback f) {
  switch (idioma) {
    case 1: return p.en;
    case 2: return p.es;
    case 3: return p.pt;
    default: return f == Fallback::Portuguese ? p.pt : p.en;
  }
}

const char* pick(const Phrase& p, Fallback f) { return pick(GameHelper::IDIOMA, p, f); }

// Only the first two letters decide, and a letter right after them rejects the code: "pt-BR" gives
// "pt", then '-', so 3. An empty code gives 0.
int ofSystemCode(const std::string& code) {
  std::string two;
  for (char c : code.substr(0, 2)) two += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (code.size() > 2 && std::isalpha(static_cast<unsigned char>(code[2]))) return 0;  // "esp" is not "es"
  return two == "en" ? 1 : two == "es" ? 2 : two == "pt" ? 3 : 0;
}

std::string spokenNumber(int n) {
  return "numeros/" + std::to_string(GameHelper::IDIOMA) + "/translate_tts." + std::to_string(n);
}

std::string spokenWord(int n) { return "formes/" + std::to_string(GameHelper::IDIOMA) + "/" + std::to_string(n); }

}  // namespace Language

namespace Texts {
// A linear search by exact, case-sensitive name. The result points at a constant of the program,
// so callers may keep it and must not free it.
const Phrase* byName(const std::string& name) {
  static const struct {
    const char* name;
    const Phrase* phrase;
  } table[] = {{"quit", &kQuit},
               {"adverts", &kAdverts},
               {"sound", &kSound},
               {"effectsVolume", &kEffectsVolume},
               {"voicesVolume", &kVoicesVolume},
               {"privacyTitle", &kPrivacyTitle},
               {"privacy", &kPrivacy},
               {"paintings", &kPaintings},
               {"scanning", &kScanning},
               {"credits", &kCredits},
               {"consentQuestion", &kConsentQuestion},
               {"playTime", &kPlayTime},
               {"difficulty", &kDifficulty},
               {"language", &kLanguage},
               {"rest", &kRest}};
  for (const auto& e : table)
    if (name == e.name) return e.phrase;
  return nullptr;
}
}  // namespace Texts
