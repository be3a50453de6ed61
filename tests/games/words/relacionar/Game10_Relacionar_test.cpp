// Word-picture matching through the headless engine: what a board deals, the
// lines a finger draws and what each gesture does to them, a whole game to
// the win layer, and a broken word list.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "games/words/relacionar/Game10_Relacionar.h"
#include "games/words/wordlist/WordList.h"
#include "pollywick/line.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

const std::string kScene = "Game10_Relacionar";
// One step of the headless clock. Each finger event below costs one such step, which the timing
// tests have to count.
constexpr double kFrame = 1.0 / 64.0;

// Where a gesture goes: a word slot, the picture that pairs with a word slot,
// a picture that does not, or the empty sky between the zones.
enum class At { Word, ItsPicture, OtherPicture, OtherWord, Nothing };

// A started game together with the finger moves and lookups the tests share. Slots are counted 0
// to 2 in each zone, and a word slot and a picture slot with the same number are usually not a
// pair.
struct Play {
  Harness h;
  Game10_Relacionar* game = nullptr;

  // The harness starts without a scene so that the language is set before the scene loads and
  // deals its first words. EXPECT is used because the ASSERT macros return from the function,
  // which a constructor does not allow.
  explicit Play(uint32_t seed = 7, int idioma = 1, int width = 1920, int height = 1080)
      : h("", options(seed, width, height)) {
    GameHelper::IDIOMA = idioma;
    EXPECT_TRUE(h.load(kScene));
    h.frame();  // start-up deals the first board
    game = h.object("Game")->script<Game10_Relacionar>();
  }
  // Static because it runs in the initialiser list, before the harness member exists.
  static HarnessOptions options(uint32_t seed, int w, int hgt) {
    HarnessOptions o;
    o.seed = seed;
    o.width = w;
    o.height = hgt;
    return o;
  }

  pw::SceneObject* word(int i) { return game->zona_inferior->child(static_cast<size_t>(i)); }
  pw::SceneObject* picture(int i) { return game->zona_superior->child(static_cast<size_t>(i)); }
  // A word and its picture carry the same object name, which is how the pair is found whatever
  // order the zones are in.
  pw::SceneObject* pictureOf(int wordSlot) { return game->zona_superior->findChild(word(wordSlot)->name()); }
  // Two of the three pictures do not fit the word; this gives the one in the lower slot.
  pw::SceneObject* otherPicture(int wordSlot) {
    for (int j = 0; j < 3; ++j)
      if (picture(j)->name() != word(wordSlot)->name()) return picture(j);
    return nullptr;
  }
  static pw::Vec2 centre(const pw::SceneObject* s) { return pw::Physics::bounds(*s).center(); }
  // Every target is relative to one word slot, so a gesture can be described without knowing what
  // was dealt. The other word is the next slot, wrapping from 2 to 0.
  pw::Vec2 where(At a, int wordSlot) {
    switch (a) {
      case At::Word: return centre(word(wordSlot));
      case At::ItsPicture: return centre(pictureOf(wordSlot));
      case At::OtherPicture: return centre(otherPicture(wordSlot));
      case At::OtherWord: return centre(word((wordSlot + 1) % 3));
      case At::Nothing: break;
    }
    // Half way between the zones, clear of every slot.
    return (centre(word(1)) + centre(picture(1))) * 0.5f + pw::Vec2{290, 0};
  }

  // One frame runs after each event, so the game handles it before the next one arrives.
  void down(int finger, pw::Vec2 p) {
    pw::inputDevice().pointerDown(finger, p);
    h.frame();
  }
  void move(int finger, pw::Vec2 p) {
    pw::inputDevice().pointerMove(finger, p);
    h.frame();
  }
  void up(int finger, pw::Vec2 p) {
    pw::inputDevice().pointerUp(finger, p);
    h.frame();
  }
  // A finger sliding from a to b in a few moves, as a hand does.
  void slide(int finger, pw::Vec2 a, pw::Vec2 b, int steps = 6) {
    // Starts at step 1 because the finger is already at a, and the last step lands exactly on b.
    // With the default six steps a slide lasts six frames.
    for (int k = 1; k <= steps; ++k) move(finger, a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps)));
  }
  void draw(pw::Vec2 a, pw::Vec2 b, int finger = 0) {
    down(finger, a);
    slide(finger, a, b);
    up(finger, b);
  }
  // A correct pair drawn from the word (or from the picture), then the pause.
  void match(int wordSlot, bool fromPicture = false) {
    // Both points are taken before the line is drawn, and swapping them is all it takes to start
    // from the picture.
    pw::Vec2 w = where(At::Word, wordSlot), p = where(At::ItsPicture, wordSlot);
    if (fromPicture) std::swap(w, p);
    draw(w, p);
    h.advance(1.1);
  }
  // A matched word has its collider switched off, so the first enabled one is the next to play.
  // The result is -1 once all three are matched, and stays so until a new board is dealt.
  int slotFree() {
    for (int i = 0; i < 3; ++i)
      if (word(i)->collider->enabled) return i;
    return -1;
  }

  pw::LineDrawer& line(int k) { return *game->lineRenderer[static_cast<size_t>(k)]->line; }
  // A hidden line is not disabled but has its points at negative depth, so both ends must be at
  // zero or above to count as shown.
  bool shown(int k) { return line(k).points[0].z >= 0 && line(k).points[1].z >= 0; }
  int sounds(const std::string& clip) {
    int n = 0;
    // The comparison adds 1 for each equal clip and 0 for the others.
    for (auto& s : pw::audio().played()) n += s.clip == clip;
    return n;
  }
  float fill() { return game->progress->fillAmount; }
  bool won() { return h.object("Canvas/WinLayer")->activeInHierarchy(); }
};

// Compares on the screen plane only; depth is left out because it tells whether a line is shown,
// not where it is.
float distance(pw::Vec3 a, pw::Vec2 b) { return (a.xy() - b).length(); }

TEST(Relacionar, ABoardShowsThreeDifferentPicturesAndTheirWordsInAnotherOrder) {
  Play p(11);
  std::set<std::string> everShown, previous;
  for (int board = 0; board < 60; ++board) {
    // The first board was dealt at start-up, so only the later ones are asked for.
    if (board > 0) p.game->init();
    std::set<std::string> names, words;
    for (int i = 0; i < 3; ++i) {
      pw::SceneObject* pic = p.picture(i);
      // Object names are numbers from 1 to 137, while the picture and word tables count from 0;
      // hence the n - 1 here and the - 1 for the column below.
      const int n = std::stoi(pic->name());
      ASSERT_GE(n, 1);
      ASSERT_LE(n, 137);
      EXPECT_EQ(pic->child(1)->image->picture, wordPicture(n - 1)) << "picture i is named i + 1";
      EXPECT_TRUE(pic->collider->enabled);
      names.insert(pic->name());
      everShown.insert(pic->name());
      words.insert(p.word(i)->name());
      ASSERT_NE(p.pictureOf(i), nullptr) << "every word has its picture on the board";
      const int col = std::stoi(p.word(i)->name()) - 1;
      EXPECT_EQ(p.word(i)->child(0)->text->text,
                upperCaseWord(WordList::shared()->display()[0][static_cast<size_t>(col)]));
    }
    EXPECT_EQ(names.size(), 3u) << "never one picture twice on a board";
    // Equal sets mean that each word has its picture and each picture its word, whatever the
    // order.
    EXPECT_EQ(words, names);
    // 137 pictures make 45 boards before one must come again, and a board
    // never repeats the one before it.
    if (board < 45) {
      // The count grows by three with every board: 3 after the first and 3 * 45 = 135 after the
      // forty-fifth. Two pictures are then left, too few for a whole board, so the next one has to
      // reuse one.
      EXPECT_EQ(everShown.size(), 3u * static_cast<unsigned>(board + 1)) << "no picture twice until all were dealt";
    }
    // The previous set is empty for the first board, so that round passes by itself. Later rounds
    // cover the moment when the pictures start over.
    for (auto& n : names) EXPECT_EQ(previous.count(n), 0u) << n << " on two boards in a row";
    previous = names;
  }
  // Sixty boards have 180 places, enough for every picture to have come up at least once.
  EXPECT_EQ(everShown.size(), 137u);
  EXPECT_FALSE(p.game->STOP_GAME);
}

TEST(Relacionar, TheSceneGivesTheSharedPictureOfEveryWord) {
  Play p;
  ASSERT_EQ(p.game->_imatge_paraules.size(), static_cast<size_t>(WordList::kWords));
  for (int i = 0; i < WordList::kWords; ++i)
    EXPECT_EQ(p.game->_imatge_paraules[static_cast<size_t>(i)], wordPicture(i));
  ASSERT_EQ(p.game->_array_words, WordList::shared()->display()) << "the word table is the shared list";
  // The default window is 1920 wide, the width at which the canvas is not scaled.
  EXPECT_FLOAT_EQ(p.game->scaleCanvas, 1.f);
}

TEST(Relacionar, WordsAreShownInCapitalsWithTheirAccents) {
  // The column counts from 0, so column 3 is the slot named "4".
  struct Case {
    int idioma, column;
    const char* shown;
  } cases[] = {{1, 3, "PLANE"},     {2, 3, "AVIÓN"},        {3, 3, "AVIÃO"},      {2, 101, "CEREBRO"},
               {3, 101, "CÉREBRO"}, {3, 14, "MAÇÃ"},        {2, 12, "PIÑA"},      {3, 33, "ÔNIBUS"},
               {1, 126, "T-SHIRT"}, {1, 25, "PENCIL CASE"}, {3, 5, "HAMBÚRGUER"}, {3, 110, "GUARDA-CHUVA"},
               {9, 14, "MAÇÃ"}};  // an unknown code reads as Portuguese, as the result layer does
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Play p(3, c.idioma);
    const std::string name = std::to_string(c.column + 1);
    pw::SceneObject* slot = nullptr;
    // There is no way to ask for a certain word, so boards are dealt until it turns up. A full
    // round of pictures takes about 46 boards, so the limit of 2000 only keeps a missing word from
    // looping forever.
    for (int deal = 0; deal < 2000 && !slot; ++deal) {
      p.game->init();
      slot = p.game->zona_inferior->findChild(name);
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->child(0)->text->text, c.shown);
  }
}

// Each gesture starts on a fresh board; "word 0" is the first word slot.
TEST(Relacionar, WhatEachGestureDoesToTheLine) {
  // The place is kept as a kind of target and turned into a point only when the step runs, since
  // the table is written before any board exists.
  struct Step {
    char phase;  // d down, m slide to, u up
    int finger;
    At at;
  };
  // The pair count also gives the expected number of success sounds and tells whether word 0 is
  // still open, so neither needs a column of its own.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int pairs;          // ACIERTOS afterwards
    int fails;          // fail sounds
    int touches;        // touch sounds
    bool lineShown;     // line 0, right after the last step
    bool shownAfter1s;  // and 1.1 s later
  } cases[] = {
      {"a correct pair from the word",
       {{'d', 0, At::Word}, {'m', 0, At::ItsPicture}, {'u', 0, At::ItsPicture}},
       1,
       0,
       2,
       true,
       true},
      {"a correct pair from the picture",
       {{'d', 0, At::ItsPicture}, {'m', 0, At::Word}, {'u', 0, At::Word}},
       1,
       0,
       2,
       true,
       true},
      {"a wrong pair stays one second",
       {{'d', 0, At::Word}, {'m', 0, At::OtherPicture}, {'u', 0, At::OtherPicture}},
       0,
       1,
       2,
       true,
       false},
      {"released on nothing",
       {{'d', 0, At::Word}, {'m', 0, At::Nothing}, {'u', 0, At::Nothing}},
       0,
       0,
       1,
       false,
       false},
      {"begun on nothing, then onto a word",
       {{'d', 0, At::Nothing}, {'m', 0, At::Word}, {'m', 0, At::ItsPicture}},
       1,
       0,
       2,
       true,
       true},
      {"over a second word the anchor stays",
       {{'d', 0, At::Word}, {'m', 0, At::OtherWord}, {'m', 0, At::ItsPicture}, {'u', 0, At::ItsPicture}},
       1,
       0,
       2,
       true,
       true},
      {"a second finger cannot move or drop the line",
       {{'d', 0, At::Word},
        {'d', 1, At::Nothing},
        {'m', 1, At::OtherPicture},
        {'u', 1, At::OtherPicture},
        {'m', 0, At::ItsPicture},
        {'u', 0, At::ItsPicture}},
       1,
       0,
       2,
       true,
       true},
      {"a second finger lifted alone leaves the line drawn",
       {{'d', 0, At::Word}, {'m', 0, At::Nothing}, {'d', 1, At::OtherWord}, {'u', 1, At::OtherWord}},
       0,
       0,
       1,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play p(5);
    // Kept to show at the end that the second of waiting did not bring a new board.
    const std::string wordName = p.word(0)->name();
    // Where each finger was last, so that a slide continues from there. Every finger in the table
    // goes down before it slides, which fills its entry first.
    pw::Vec2 last[2];
    for (const Step& s : c.steps) {
      pw::Vec2 at = p.where(s.at, 0);
      if (s.phase == 'd') p.down(s.finger, at);
      if (s.phase == 'm') p.slide(s.finger, last[s.finger], at);
      if (s.phase == 'u') p.up(s.finger, at);
      last[s.finger] = at;
    }
    p.h.frame();  // a line let go of is hidden on the next frame
    EXPECT_EQ(p.game->ACIERTOS, c.pairs);
    EXPECT_EQ(p.sounds("sounds/fail"), c.fails);
    EXPECT_EQ(p.sounds("sounds/success"), c.pairs);
    EXPECT_EQ(p.sounds("sounds/touch"), c.touches);
    EXPECT_EQ(p.shown(0), c.lineShown);
    EXPECT_EQ(p.word(0)->collider->enabled, c.pairs == 0) << "a matched word takes no more lines";
    if (c.pairs == 1) {
      // The first point is the word's end even when the line was drawn from the picture. It sits
      // 80 above the word's centre, and the second point 110 below the picture's centre, so
      // neither depends on where the finger touched.
      EXPECT_LT(distance(p.line(0).points[0], p.where(At::Word, 0) + pw::Vec2{0, 80}), 1.f) << "top of the word";
      EXPECT_LT(distance(p.line(0).points[1], p.where(At::ItsPicture, 0) - pw::Vec2{0, 110}), 1.f)
          << "below the picture";
    }
    // Longer than the second for which a wrong line stays, so here only matched lines and lines
    // still held are left.
    p.h.advance(1.1);
    EXPECT_EQ(p.shown(0), c.shownAfter1s);
    EXPECT_EQ(p.word(0)->name(), wordName) << "still the same board";
  }
}

TEST(Relacionar, TheFreeEndFollowsTheFingerAndSnapsToTheOtherPiece) {
  Play p(5);
  const pw::Vec2 w = p.where(At::Word, 0);
  p.down(0, w);
  EXPECT_EQ(p.game->puntsLineRenderer[0], 1);
  // Both ends begin on the same anchor point, so nothing is visible until the finger moves.
  EXPECT_EQ(p.line(0).points[0], p.line(0).points[1]) << "a new line of no length";
  const pw::Vec2 air = p.where(At::Nothing, 0);
  p.slide(0, w, air);
  EXPECT_LT(distance(p.line(0).points[1], air), 0.01f);
  EXPECT_EQ(p.line(0).points[1].z, 0.f);
  // Well off the centre on purpose: the end must snap to the fixed point under the card and not
  // stay at the finger.
  const pw::Vec2 pic = p.where(At::ItsPicture, 0) + pw::Vec2{60, 60};  // anywhere on the card
  p.slide(0, air, pic);
  EXPECT_LT(distance(p.line(0).points[1], p.where(At::ItsPicture, 0) - pw::Vec2{0, 110}), 1.f);
  // The finger has not been lifted. The pair was judged as the finger came onto the card, so
  // moving away can no longer undo it.
  p.slide(0, pic, air);  // the pair is judged: the line no longer follows
  EXPECT_LT(distance(p.line(0).points[1], p.where(At::ItsPicture, 0) - pw::Vec2{0, 110}), 1.f);
  EXPECT_FALSE(p.game->CAN_TOUCH);
}

TEST(Relacionar, AfterAWrongPairNothingReactsUntilTheFingerIsLiftedAndASecondHasPassed) {
  struct Case {
    // Two lifts come before the second is over and one after it, which separates the two
    // conditions: the finger must be up and the time must have passed.
    double liftAfter;  // seconds after the wrong pair
    bool hiddenAtLift;
  } cases[] = {{0.25, false}, {0.9, false}, {1.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.liftAfter);
    Play p(9);
    const pw::Vec2 bad = p.where(At::OtherPicture, 0);
    p.down(0, p.where(At::Word, 0));
    p.slide(0, p.where(At::Word, 0), bad);
    ASSERT_EQ(p.sounds("sounds/fail"), 1);
    // This path crosses the right picture and then another word, either of which would count if
    // the game were listening. The touch count stays at 2, one for the word and one for the wrong
    // picture.
    p.slide(0, bad, p.where(At::ItsPicture, 0));  // still down: ignored
    p.slide(0, p.where(At::ItsPicture, 0), p.where(At::Word, 1));
    EXPECT_EQ(p.sounds("sounds/touch"), 2);
    // The two slides since the wrong pair took 6 + 6 frames, or 0.1875 s, which comes off the
    // wait. For a lift at 0.25 s that leaves 0.0625 s.
    p.h.advance(c.liftAfter - 12 * kFrame);
    p.up(0, p.where(At::Word, 1));
    EXPECT_EQ(p.shown(0), !c.hiddenAtLift) << "lifting does not hide it earlier";
    const int touches = p.sounds("sounds/touch");
    // A fresh touch on a free word shows whether the game listens again: no sound before the
    // second has passed, one sound after it.
    p.down(0, p.where(At::Word, 1));
    p.up(0, p.where(At::Word, 1));
    EXPECT_EQ(p.sounds("sounds/touch") - touches, c.liftAfter < 1 ? 0 : 1) << "touches count again after 1 s";
    p.h.advance(1.1);
    EXPECT_FALSE(p.shown(0));
    EXPECT_FALSE(p.game->STOP_GAME);
    // A complete pair proves that the lock has gone and left nothing behind.
    p.match(1);
    EXPECT_EQ(p.game->ACIERTOS, 1);
    EXPECT_EQ(p.sounds("sounds/fail"), 1);
  }
}

TEST(Relacionar, AMatchedPairCanNeitherStartNorEndALine) {
  Play p(13);
  p.match(0);
  ASSERT_EQ(p.game->ACIERTOS, 1);
  const int touches = p.sounds("sounds/touch");
  p.draw(p.where(At::Word, 0), p.where(At::Nothing, 0));  // from the matched word
  EXPECT_EQ(p.sounds("sounds/touch"), touches);
  EXPECT_FALSE(p.shown(1));
  const int other = 1;
  p.draw(p.where(At::ItsPicture, 0), p.where(At::Nothing, 0));  // from the matched picture
  EXPECT_EQ(p.sounds("sounds/touch"), touches);
  EXPECT_FALSE(p.shown(1));
  p.down(0, p.where(At::Word, other));
  p.slide(0, p.where(At::Word, other), p.where(At::ItsPicture, 0));  // onto the matched picture
  EXPECT_EQ(p.sounds("sounds/fail"), 0) << "nothing judged";
  // On a free picture the end would jump 110 below the centre. Here it is right under the finger,
  // so the matched card is treated as empty space.
  EXPECT_LT(distance(p.line(1).points[1], p.where(At::ItsPicture, 0)), 0.01f) << "the free end just follows";
  p.up(0, p.where(At::ItsPicture, 0));
  EXPECT_EQ(p.game->ACIERTOS, 1);
  EXPECT_TRUE(p.shown(0)) << "the matched line stays";
  EXPECT_FALSE(p.shown(1));
}

// A child plays three boards, some lines drawn from the picture end.
TEST(Relacionar, PlayedToTheWinLayer) {
  Play p(21);
  // Each board adds 0.34 and the bar stops at full: 0.34, 0.68, then 1 in place of 1.02.
  const float fills[] = {0.34f, 0.68f, 1.f};
  std::set<std::string> firstBoard;
  for (int i = 0; i < 3; ++i) firstBoard.insert(p.word(i)->name());
  double lastPairAt = 0;
  for (int board = 0; board < 3; ++board) {
    SCOPED_TRACE(board);
    for (int pair = 0; pair < 3; ++pair) {
      const int slot = p.slotFree();
      ASSERT_GE(slot, 0);
      EXPECT_EQ(p.game->ACIERTOS, pair);
      pw::Vec2 a = p.where(At::Word, slot), b = p.where(At::ItsPicture, slot);
      // Swaps the ends on every other pair: the second pair of the first board, then the first and
      // third of the next.
      if ((board + pair) % 2) std::swap(a, b);
      p.draw(a, b);
      EXPECT_TRUE(p.shown(pair)) << "each pair keeps its own line";
      // There is no wait after the third pair, because the times checked below run from the end of
      // the board.
      if (pair < 2) p.h.advance(1.1);
    }
    EXPECT_NEAR(p.fill(), fills[board], 1e-5f);
    EXPECT_EQ(p.sounds("sounds/complete"), board + 1);
    // The count is cleared as soon as the board is complete, before the next one is dealt.
    EXPECT_EQ(p.game->ACIERTOS, 0);
    // The third board ends the game, so no further deal is to be expected.
    if (board == 2) break;
    p.h.advance(2.0);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(p.shown(k)) << "lines go 2 s after the board";
    // The lines have gone but the old words are still there with their colliders off, so no slot
    // is free yet.
    EXPECT_EQ(p.slotFree(), -1) << "the next board comes at 2.5 s";
    p.h.advance(0.5);
    EXPECT_EQ(p.slotFree(), 0);
    EXPECT_FALSE(p.game->STOP_GAME);
  }
  EXPECT_EQ(p.sounds("sounds/success"), 9);
  // Runs through all sounds and keeps the time of the last success, which is the ninth pair. The
  // win is measured from there and not from when the finger was lifted.
  for (auto& s : pw::audio().played())
    if (s.clip == "sounds/success") lastPairAt = s.time;
  EXPECT_EQ(p.sounds("sounds/fail"), 0);
  while (p.h.time() + 1e-9 < lastPairAt + 2 - kFrame) p.h.frame();
  // The loop above stops about one frame before the two seconds are up, with a tiny margin for
  // rounding in the clock. The two frames that follow cross the limit.
  EXPECT_FALSE(p.won());
  p.h.advance(2 * kFrame);
  EXPECT_TRUE(p.won()) << "two seconds after the ninth pair";
  EXPECT_EQ(p.h.object("Canvas/WinLayer/Text")->text->text, "GOOD JOB!");
  EXPECT_TRUE(pw::log().problems().empty());
}

// A child who cannot read hears the word a line starts on, picture or word,
// and hears it again when the pair matches; a wrong pair says no word.
TEST(Relacionar, WordsAreSpokenWhereALineStartsAndWhenItsPairMatches) {
  Play p(5, 2);
  // The clip is named after the language and the slot. A word and its picture share that name, so
  // either may be passed.
  auto spoken = [&](pw::SceneObject* slot) { return p.sounds("formes/2/" + slot->name()); };
  pw::SceneObject* first = p.word(0);
  p.down(0, p.where(At::Word, 0));
  EXPECT_EQ(spoken(first), 1);
  p.slide(0, p.where(At::Word, 0), p.where(At::ItsPicture, 0));
  p.up(0, p.where(At::ItsPicture, 0));
  EXPECT_EQ(spoken(first), 2) << "said again as the pair matches";
  p.h.advance(1.1);

  pw::SceneObject* second = p.word(1);
  pw::SceneObject* picture = p.pictureOf(1);
  pw::SceneObject* wrong = p.word(2);
  p.down(0, p.centre(picture));
  EXPECT_EQ(spoken(second), 1) << "a picture says its word";
  p.slide(0, p.centre(picture), p.centre(wrong));
  p.up(0, p.centre(wrong));
  // The count is unchanged by the wrong pair: the only time the word was said is when the line
  // began on its picture.
  EXPECT_EQ(spoken(second), 1);
  EXPECT_EQ(spoken(wrong), 0) << "a wrong pair says no word";
  EXPECT_EQ(p.sounds("sounds/fail"), 1);
}

// Keys alone: Enter on a word starts its line, Enter on a picture ends it
// there; the cards say their words as the focus comes to them.
TEST(Relacionar, KeysAlonePlayToTheWin) {
  Play p(21);
  bool triedWrong = false;
  for (int board = 0; board < 3; ++board) {
    SCOPED_TRACE(board);
    for (int pair = 0; pair < 3; ++pair) {
      const int slot = p.slotFree();
      ASSERT_GE(slot, 0);
      if (!triedWrong) {
        triedWrong = true;
        ASSERT_TRUE(p.h.tabTo(p.word(slot)->path()));
        p.h.key("enter");
        ASSERT_TRUE(p.h.tabTo(p.otherPicture(slot)->path()));
        p.h.key("enter");
        EXPECT_EQ(p.sounds("sounds/fail"), 1);
        p.h.advance(1.1);
        EXPECT_FALSE(p.shown(0)) << "a wrong line goes after a second";
      }
      // Forgets the sounds so far, so the search below cannot find a word spoken during an earlier
      // turn.
      pw::audio().played().clear();
      ASSERT_TRUE(p.h.tabTo(p.word(slot)->path()));
      p.h.key("enter");
      ASSERT_TRUE(p.h.tabTo(p.pictureOf(slot)->path()));
      // The picture says its word as the focus comes to it.
      bool said = false;
      for (auto& s : pw::audio().played()) said = said || s.clip == "formes/1/" + p.word(slot)->name();
      EXPECT_TRUE(said);
      p.h.key("enter");
      EXPECT_TRUE(p.shown(pair)) << "the pair keeps its line";
      p.h.advance(1.1);
    }
    // The margin of 0.02 is wide enough for the last board, where 0.34 * 3 = 1.02 meets a bar that
    // stops at 1.
    EXPECT_NEAR(p.fill(), 0.34f * static_cast<float>(board + 1), 0.02f);
    // Together with the 1.1 s after the last pair this makes 2.6 s, just past the 2.5 s at which
    // the next board is dealt.
    p.h.advance(1.5);
  }
  p.h.advance(2);
  EXPECT_TRUE(p.won());
}

TEST(Relacionar, TheStartHintGoesAfterTwoPointSixSeconds) {
  Play p;
  EXPECT_TRUE(p.h.object("Canvas/INIT")->activeInHierarchy());
  // The two waits, to 2.5 s and then to 2.65 s, lie on either side of the limit.
  p.h.advance(2.5);
  EXPECT_TRUE(p.h.object("Canvas/INIT")->activeInHierarchy());
  p.h.advance(0.15);
  EXPECT_FALSE(p.h.object("Canvas/INIT")->activeInHierarchy());
}

TEST(Relacionar, LinesMeetThePiecesOnASmallerScreen) {
  Play p(5, 1, 1024, 768);
  // The scale follows the width: 1024 / 1920 is about 0.533. The offsets shrink with it, 110 to
  // about 58.7 and 80 to about 42.7, and unscaled ones would miss by far more than the one unit
  // allowed.
  const float s = p.game->scaleCanvas;
  EXPECT_NEAR(s, 1024.f / 1920.f, 1e-5f);
  p.down(0, p.where(At::ItsPicture, 0));
  p.slide(0, p.where(At::ItsPicture, 0), p.where(At::Word, 0));
  EXPECT_EQ(p.game->ACIERTOS, 1);
  EXPECT_LT(distance(p.line(0).points[1], p.where(At::ItsPicture, 0) - pw::Vec2{0, 110 * s}), 1.f);
  EXPECT_LT(distance(p.line(0).points[0], p.where(At::Word, 0) + pw::Vec2{0, 80 * s}), 1.f);
}

// Wraps a text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s' and paths with spaces stay one argument.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The real program with a broken word list laid over the resources: the
// scene is shown, nothing is dealt, the file is named, and touches are harmless.
TEST(Relacionar, ABrokenWordListStopsTheStartWithTheFileNamed) {
  // The malformed file must be reported with its line, 4. For the short column it is enough that
  // the file name is followed by a colon.
  struct Case {
    const char* fixture;
    const char* says;
  } cases[] = {{"malformed", "words.json:4"}, {"short_column", "words.json:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    fs::path dir = makeTempDir();
    fs::create_directories(dir / "words");
    // The copy sits at the same relative path as the real list. Its folder comes first in the
    // resource path below, and the fixtures folder follows for everything else.
    fs::copy_file(std::string(POLLYWICK_TEST_FIXTURES) + "/wordlist/" + c.fixture + ".json", dir / "words/words.json");
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before the program reads it.
    std::ofstream(dir / "input.txt")
        << "0.5 touch-begin 0 500 300\n0.6 touch-move 0 900 700\n0.7 touch-end 0 900 700\n";
    const std::string cmd = "POLLYWICK_RESOURCES=" + quoted(dir.string() + ":" + POLLYWICK_TEST_FIXTURES) + " " +
                            quoted(POLLYWICK_BINARY) + " --headless --scene Game10_Relacionar --seconds 1 --input " +
                            quoted((dir / "input.txt").string()) + " --dump " + quoted((dir / "d.json").string()) +
                            " --settings " + quoted((dir / "s.ini").string()) + " 2>" +
                            quoted((dir / "err.txt").string());
    // The result is a wait status and not the exit code, so it must first be known that the
    // program ended by itself. The exit code is then 0 even with a broken list.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string err = testutil::readFile((dir / "err.txt").string());
    EXPECT_NE(err.find("Game10_Relacionar: "), std::string::npos) << err;
    // The message has to name the folder made for this case, which shows that the broken copy was
    // the one read.
    EXPECT_NE(err.find((dir / "words").string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    const nlohmann::json d = nlohmann::json::parse(testutil::readFile((dir / "d.json").string()));
    for (auto& s : d["scripts"])
      if (s["type"] == "Game10_Relacionar") {
        // The game remains stopped, and the -1 entries show that the scripted finger began no
        // line.
        EXPECT_EQ(s["fields"]["STOP_GAME"], true);
        EXPECT_EQ(s["fields"]["puntsLineRenderer"], nlohmann::json::array({-1, -1, -1}));
      }
    for (auto& s : d["sounds"])
      EXPECT_EQ(s["clip"].get<std::string>().rfind("frases/", 0), 0u) << "only the spoken instruction: " << s["clip"];
    fs::remove_all(dir);
  }
}

}  // namespace
