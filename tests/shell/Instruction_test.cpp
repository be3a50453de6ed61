// What a child who cannot read is told: every game speaks its instruction in
// the chosen language a moment after it starts and again from its speaker
// button, and a hand shows the gesture where the game has no hint of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "games/words/spelling/Game7_Words.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "shell/Instruction.h"
#include "tests/harness.h"

namespace {

pw::SceneObject* speaker(Harness& h) {
  pw::SceneObject* found = nullptr;
  pw::forEachObject(h.engine().root(), [&](pw::SceneObject& o) {
    if (!found && o.script<Instruction>()) found = &o;
  });
  return found;
}

std::vector<double> timesOf(const std::string& clip) {
  std::vector<double> out;
  for (auto& s : pw::audio().played())
    if (s.clip == clip) out.push_back(s.time);
  return out;
}

float handAlpha(Harness& h) { return h.object("Canvas/Hand/Picture")->image->color.a; }

TEST(Instruction, EveryGameSpeaksItsInstructionAtStartAndAgainFromItsButton) {
  struct Case {
    const char* scene;
    const char* phrase;
  } cases[] = {{"Game1_Frog", "frog"},
               {"Game2_Animals", "animals"},
               {"Game3_Memory", "memory"},
               {"Game4_Paint", "paint"},
               {"Game5_Eggs", "eggs"},
               {"Game6_Globos", "balloons"},
               {"Game7_Words", "words"},
               {"Game8_Unir", "dots"},
               {"Game9_Car", "car"},
               {"Game10_Relacionar", "matching"},
               {"Game11_Fisherman", "fishing"},
               {"Game12_Formes", "shapes"}};
  for (const Case& c : cases)
    for (int idioma : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.scene) + " in language " + std::to_string(idioma));
      Harness h;
      GameHelper::IDIOMA = idioma;
      ASSERT_TRUE(h.load(c.scene));
      pw::SceneObject* button = speaker(h);
      ASSERT_NE(button, nullptr) << "a speaker button";
      const std::string clip = "frases/" + std::to_string(idioma) + "/" + c.phrase;
      const float delay = button->script<Instruction>()->delay;
      h.advance(delay - 1.0 / 64);
      EXPECT_TRUE(timesOf(clip).empty()) << "not before its delay";
      h.advance(3.0 / 64);
      ASSERT_EQ(timesOf(clip).size(), 1u);
      EXPECT_GT(pw::audio().load(clip)->length(), 0.5f) << "the clip exists";
      EXPECT_LE(delay, 1.5f) << "soon after the start";

      const size_t stopsBefore = pw::audio().stopped().size();
      ASSERT_TRUE(h.tap(button->path()));
      EXPECT_EQ(timesOf(clip).size(), 2u) << "the button says it again";
      EXPECT_EQ(pw::audio().stopped().size(), stopsBefore + 1) << "from the start, not over itself";
    }
}

// The frog and the balloons have no start hint: a hand taps (where it stands,
// or on a rising balloon), a few times, and is gone at the first touch.
TEST(DemoHand, TapsAFewTimesUntilTheFirstTouch) {
  for (const char* scene : {"Game1_Frog", "Game6_Globos"}) {
    SCOPED_TRACE(scene);
    Harness h;
    GameHelper::DIFICULTAD = 1;
    ASSERT_TRUE(h.load(scene));
    h.frame();
    EXPECT_EQ(handAlpha(h), 0.f) << "waits a moment";
    for (int i = 0; i < 64 * 5 && handAlpha(h) == 0; ++i) h.frame();
    ASSERT_GT(handAlpha(h), 0.f) << "comes in";
    pw::SceneObject* hand = h.object("Canvas/Hand");
    // Over a loop it presses (smaller) and lifts again, in full view.
    float smallest = 1, largest = 0, brightest = 0;
    for (double t = 0; t < DemoHand::kTapLoop; t += 1.0 / 64) {
      h.frame();
      smallest = std::min(smallest, hand->localScale().x);
      largest = std::max(largest, hand->localScale().x);
      brightest = std::max(brightest, handAlpha(h));
    }
    EXPECT_EQ(brightest, 1.f);
    EXPECT_LT(smallest, 0.95f) << "it presses";
    EXPECT_EQ(largest, 1.f) << "and lifts";
    pw::inputDevice().pointerDown(0, {1700, 900});
    h.frame();
    pw::inputDevice().pointerUp(0, {1700, 900});
    h.advance(0.5);
    EXPECT_EQ(handAlpha(h), 0.f) << "gone at the first touch";
    h.advance(3);
    EXPECT_EQ(handAlpha(h), 0.f) << "and stays gone";
  }
}

// The spelling game's hand carries the right tray letter to the first hidden
// letter of the first word, and lets the child play.
TEST(DemoHand, TheSpellingHandCarriesTheRightLetterToItsPlace) {
  Harness h;
  GameHelper::IDIOMA = 1;
  ASSERT_TRUE(h.load("Game7_Words"));
  h.frame();
  Game7_Words* game = h.object("Game")->script<Game7_Words>();
  ASSERT_NE(game, nullptr);
  pw::SceneObject* hidden = nullptr;
  for (auto& p : game->listaObjetos)
    if (!(Game7_Words::stateOf(p.get())->image->color == game->colorNormal)) hidden = p.get();
  ASSERT_NE(hidden, nullptr);
  pw::SceneObject* letter = nullptr;
  for (int j = 0; j < Game7_Words::kTrayLetters; ++j)
    if (game->touchLetter(j)->name() == hidden->name()) letter = game->touchLetter(j);
  ASSERT_NE(letter, nullptr);

  pw::SceneObject* hand = h.object("Canvas/Hand");
  double atLetter = -1, atPiece = -1;
  for (double t = 0; t < 4; t += 1.0 / 64) {
    h.frame();
    if (handAlpha(h) < 1) continue;
    if (atLetter < 0 && (hand->position().xy() - letter->worldCenter()).length() < 60) atLetter = t;
    if (atPiece < 0 && (hand->position().xy() - hidden->worldCenter()).length() < 60) atPiece = t;
  }
  EXPECT_GE(atLetter, 0) << "presses the tray letter";
  EXPECT_GE(atPiece, 0) << "and lets go on the hidden letter";
  EXPECT_LT(atLetter, atPiece) << "in that order";
  h.advance(DemoHand::kDragLoop * 3);
  EXPECT_EQ(handAlpha(h), 0.f) << "a few times, then it goes";
  EXPECT_FALSE(h.object("Canvas/Hand/Carried")->activeSelf()) << "with the copy it carried";
  EXPECT_EQ(game->ACIERTOS, 0) << "showing does not play for the child";
}

}  // namespace
