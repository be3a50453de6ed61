// What a parent sets on the parents' page besides the sound: the play-time
// limit and the calm rest screen it brings, the difficulty and the language;
// and a page that keeps its text readable on every screen.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "shell/PlayTime.h"
#include "tests/harness.h"
#include "tests/shell/gate.h"

namespace {

const std::string kSettings = "Canvas/Page/Settings/";
const std::string kRest = "Canvas/RestScreen/Overlay";

std::string playTimeShown(Harness& h) { return h.object(kSettings + "PlayTime/Value")->text->text; }

int said(const std::string& clip) {
  int n = 0;
  for (auto& p : pw::audio().played()) n += p.clip == clip;
  return n;
}

TEST(PlayTime, TheLimitIsOffUntilSetAndStepsWithinItsChoices) {
  Harness h("ParentalScreen");
  h.frame();
  EXPECT_EQ(playTimeShown(h), "No limit");
  EXPECT_EQ(PlayClock::limitMinutes(), 0);
  h.tap(kSettings + "PlayTime/Down");
  EXPECT_EQ(playTimeShown(h), "No limit") << "no step below off";
  const char* shown[] = {"15 min", "30 min", "45 min", "60 min", "90 min", "120 min", "120 min"};
  for (const char* s : shown) {
    h.tap(kSettings + "PlayTime/Up");
    EXPECT_EQ(playTimeShown(h), s);
  }
  EXPECT_EQ(pw::settings().getInt(PlayClock::kLimitKey, -1), 120);
  for (int i = 0; i < 6; ++i) h.tap(kSettings + "PlayTime/Down");
  EXPECT_EQ(playTimeShown(h), "No limit");
  EXPECT_EQ(pw::settings().getInt(PlayClock::kLimitKey, -1), 0);
  // A hand-edited value that is no step reads as no limit.
  pw::settings().setInt(PlayClock::kLimitKey, 7);
  EXPECT_EQ(PlayClock::limitMinutes(), 0);
}

// The limit runs out in a game: the child finishes what they were doing (or
// a minute passes), then the menu says it is time to rest, and only a
// grown-up past the gate starts the count again.
TEST(PlayTime, WhenTheTimeRunsOutTheMenuRestsUntilAGrownUpWakesIt) {
  Harness h;
  pw::settings().setInt(PlayClock::kLimitKey, 15);
  pw::settings().setInt(PlayClock::kUsedKey, 15 * 60 - 5);
  ASSERT_TRUE(h.load("Game3_Memory"));
  h.advance(4);
  EXPECT_FALSE(PlayClock::resting());
  h.advance(2);
  EXPECT_TRUE(PlayClock::resting());
  EXPECT_EQ(h.engine().sceneName(), "Game3_Memory") << "not cut off at once";
  h.advance(PlayClock::kGraceSeconds + 0.5);
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
  h.frame();
  ASSERT_TRUE(h.object(kRest)->activeInHierarchy());
  EXPECT_EQ(said("frases/1/rest"), 1) << "said once, calmly";
  // The games cannot be reached under it.
  h.tap("Canvas/Games/Game1");
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
  // A child's tap on the lock meets the gate, which a wrong key does not pass.
  ASSERT_TRUE(h.tap(kRest + "/GrownUp"));
  ASSERT_TRUE(gateShown(h));
  touchKey(h, gate(h).second);
  EXPECT_TRUE(h.object(kRest)->activeInHierarchy());
  answerGate(h);
  EXPECT_FALSE(h.object(kRest)->activeInHierarchy());
  EXPECT_FALSE(PlayClock::resting());
  EXPECT_EQ(pw::settings().getInt(PlayClock::kUsedKey, -1), 0) << "the count starts again";
}

// Resting is kept across runs, and a result layer's continue goes home.
TEST(PlayTime, RestingSurvivesARestartAndContinueGoesToTheMenu) {
  {
    Harness h;
    pw::settings().setInt(PlayClock::kLimitKey, 30);
    pw::settings().setInt(PlayClock::kUsedKey, 30 * 60);
    ASSERT_TRUE(h.load("MainMenu"));
    h.frame();
    EXPECT_TRUE(h.object(kRest)->activeInHierarchy());
  }
  Harness h;
  pw::settings().setInt(PlayClock::kLimitKey, 30);
  pw::settings().setInt(PlayClock::kUsedKey, 30 * 60 + 1);
  ASSERT_TRUE(h.load("Game10_Relacionar"));
  h.frame();
  h.object("Canvas/WinLayer")->setActive(true);
  h.advance(5.2);
  ASSERT_TRUE(h.tap("Canvas/WinLayer/Menu/Continue"));
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
}

TEST(ParentalScreen, DifficultyAndLanguageAreSetAndStoredAsTheMenuDoes) {
  Harness h("ParentalScreen");
  h.frame();
  auto scale = [&](const char* b) { return h.object(kSettings + "Difficulty/" + b)->localScale().x; };
  EXPECT_FLOAT_EQ(scale("Easy"), 1.f);
  EXPECT_LT(scale("Hard"), 1.f);
  h.tap(kSettings + "Difficulty/Hard");
  EXPECT_EQ(GameHelper::DIFICULTAD, 2);
  EXPECT_EQ(pw::settings().getInt("DIFICULTAD", -1), 2);
  EXPECT_FLOAT_EQ(scale("Hard"), 1.f);
  EXPECT_LT(scale("Easy"), 1.f);

  h.tap(kSettings + "Language/Es");
  h.frame();
  EXPECT_EQ(GameHelper::IDIOMA, 2);
  EXPECT_EQ(pw::settings().getInt("LANGUAGE", -1), 2);
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "ParentalScreen");
  EXPECT_EQ(h.object("Canvas/Title")->text->text, "Para madres y padres") << "the page comes again in Spanish";
  EXPECT_EQ(h.object(kSettings + "Language/Es/Flag")->image->color.a, 1.f);
  EXPECT_LT(h.object(kSettings + "Language/En/Flag")->image->color.a, 0.5f);
  EXPECT_EQ(playTimeShown(h), "Sin límite");
}

// Text a parent must read stays at least 32 pixels at 1080p, never shrunk by
// its box; an upright screen lays the page out in two columns, not smaller.
TEST(ParentalScreen, NotesAreDrawnAtLeast32PixelsAndTheUprightPageReflows) {
  std::string font = pw::findResource("fonts/Andika-Bold.ttf");
  if (font.empty()) font = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf";
  ASSERT_TRUE(std::filesystem::exists(font));
  ASSERT_TRUE(TTF_WasInit() > 0 || TTF_Init() == 0);
  for (int idioma : {1, 2, 3})
    for (const char* note : {"Canvas/Page/About/Privacy/Body", "Canvas/Page/About/Paintings/Body"}) {
      SCOPED_TRACE(std::string(note) + " in language " + std::to_string(idioma));
      Harness h;
      GameHelper::IDIOMA = idioma;
      ASSERT_TRUE(h.load("ParentalScreen"));
      h.frame();
      pw::SceneObject* body = h.object(note);
      const float scale = body->lossyScale().y;
      const float px = body->text->fontSize * scale;
      EXPECT_GE(px, 32.f);
      TTF_Font* f = TTF_OpenFont(font.c_str(), static_cast<int>(px));
      ASSERT_NE(f, nullptr);
      SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, body->text->text.c_str(), {0, 0, 0, 255},
                                                      static_cast<Uint32>(body->size().x * body->lossyScale().x));
      ASSERT_NE(s, nullptr);
      EXPECT_LE(static_cast<float>(s->h), body->size().y * scale) << "the box would shrink it";
      SDL_FreeSurface(s);
      TTF_CloseFont(f);
    }
  HarnessOptions upright;
  upright.width = 1080;
  upright.height = 1920;
  Harness h("ParentalScreen", upright);
  h.frame();
  EXPECT_EQ(h.object("Canvas/Page")->grid->chosenColumns, 2);
  pw::SceneObject* credits = h.object("Canvas/Page/About/Credits/Body");
  EXPECT_GE(credits->text->fontSize * credits->lossyScale().y, 26.f) << "it was 19 pixels, scaled down whole";
}

// A button a build or a kiosk hides leaves no hole: the others close up.
TEST(ParentalScreen, HiddenButtonsLeaveNoEmptySlot) {
  for (bool kiosk : {false, true}) {
    SCOPED_TRACE(kiosk ? "kiosk" : "desktop");
    HarnessOptions o;
    o.kiosk = kiosk;
    Harness h("ParentalScreen", o);
    h.frame();
    pw::SceneObject* list = h.object("Canvas/Page/Links/List");
    std::vector<float> ys;
    for (size_t i = 0; i < list->childCount(); ++i)
      if (list->child(i)->activeSelf()) ys.push_back(list->child(i)->position().y);
    ASSERT_GE(ys.size(), 1u);
    EXPECT_FALSE(h.object("Canvas/Page/Links/List/Adverts")->activeSelf()) << "no advert ever shows here";
    for (size_t i = 2; i < ys.size(); ++i) EXPECT_NEAR(ys[i - 1] - ys[i], ys[0] - ys[1], 0.5f) << "evenly spaced";
  }
}

}  // namespace
