// The one place that picks the app's words by language: each text's own
// fallback for a code outside 1..3, system codes in any case, clip paths.
#include <gtest/gtest.h>

#include <string>

#include "shell/GameHelper.h"
#include "shell/Language.h"

namespace {

TEST(Language, EachTextFallsBackItsOwnWay) {
  using F = Language::Fallback;
  struct Case {
    int idioma;
    F fallback;
    const char* expected;
  } cases[] = {
      {1, F::Portuguese, "GOOD JOB!"},  {2, F::Portuguese, "¡BIEN HECHO!"}, {3, F::Portuguese, "BEM FEITO!"},
      {0, F::Portuguese, "BEM FEITO!"}, {4, F::Portuguese, "BEM FEITO!"},   {4, F::English, "GOOD JOB!"},
  };
  // The code decides first and the fallback counts only outside 1..3: 4 gives Portuguese or
  // English depending on the fallback passed, while 1 gives English even with a Portuguese
  // fallback.
  for (auto c : cases) EXPECT_STREQ(Language::pick(c.idioma, Texts::kResult, c.fallback), c.expected) << c.idioma;
  // Without a fallback argument the result for these texts is null, which callers must check
  // before using it as a string.
  EXPECT_EQ(Language::pick(1, Texts::kRate), nullptr) << "English keeps the scene's label";
  EXPECT_EQ(Language::pick(7, Texts::kRateQuestion), nullptr);
}

TEST(Language, SystemCodesAreComparedWithoutCase) {
  struct Case {
    const char* code;
    int language;
  } cases[] = {{"en", 1},    {"es", 2}, {"ES", 2}, {"pt", 3}, {"PT_br", 3}, {"pt-BR", 3},
               {"Es_MX", 2}, {"fr", 0}, {"", 0},   {"e", 0},  {"esp", 0}};
  // Two letters must stand alone or be followed by "-" or "_": "pt-BR" gives 3, but "esp" gives 0
  // although it starts with "es". 0 means no match.
  for (auto c : cases) EXPECT_EQ(Language::ofSystemCode(c.code), c.language) << "\"" << c.code << "\"";
}

TEST(Language, SpokenClipsFollowTheChosenLanguage) {
  // The clip paths take their language folder from this shared static, not from an argument, so
  // the test sets it and puts it back to 1 for the tests that follow.
  GameHelper::IDIOMA = 2;
  EXPECT_EQ(Language::spokenNumber(7), "numeros/2/translate_tts.7");
  EXPECT_EQ(Language::spokenWord(137), "formes/2/137");
  GameHelper::IDIOMA = 1;
}

}  // namespace
