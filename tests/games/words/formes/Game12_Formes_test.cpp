// The shape puzzle through the headless engine: whole games to the win layer
// on both levels, what a drop does where it lands, a placed piece, a second
// finger, the pause after a board, turns on the hard level only, a new window
// size, scenes that lack what the script needs, and the real program played
// from the menu by an input script.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "games/words/formes/Game12_Formes.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

// A power of two, so multiples of it are exact in binary and the small margins built from it bring
// no rounding of their own; 4 * kFrame is 0.0625 s.
constexpr double kFrame = 1.0 / 64.0;
// Long enough for a dropped piece to glide home.
constexpr double kSettle = Game12_Formes::kGlideSeconds + 4 * kFrame;

// Loads the puzzle at a given level and plays it through pointer events. Pieces and targets are
// numbered 0 to 3 by child index, but what joins a piece to its target is their shared name, "1"
// to "4", so own() must be asked where a piece belongs. Whether a target is filled is read from
// its colour: colorMascara while empty, colorNormal once filled. The sound counts run from the
// start of the Puzzle, so a test compares totals or takes a count beforehand.
struct Puzzle {
  Harness h;
  Game12_Formes* game = nullptr;

  // The harness starts without a scene so that DIFICULTAD can be set before the load; the first
  // deal already depends on it. The load is checked with EXPECT because GoogleTest's ASSERT macros
  // return from the function and cannot be used in a constructor.
  explicit Puzzle(int dificultad, HarnessOptions o = {}) : h("", o) {
    GameHelper::DIFICULTAD = dificultad;
    EXPECT_TRUE(h.load("Game12_Formes"));
    h.frame();  // start-up and the first deal
    game = h.object("Game")->script<Game12_Formes>();
    h.advance(0.5);  // the new pieces have grown into place
  }
  pw::SceneObject* target(int j) { return game->target(j); }
  pw::SceneObject* piece(int i) { return game->piece(i); }
  pw::Vec2 at(pw::SceneObject* o) { return o->position().xy(); }
  // The target that shows piece i's shape.
  int own(int i) {
    for (int j = 0; j < 4; ++j)
      if (target(j)->name() == piece(i)->name()) return j;
    // Only expectPiecesMatchTargets() checks for this -1. The other callers pass the result
    // straight on as an index, so they need a board that has been dealt.
    return -1;
  }
  // Gives the lowest-numbered target that is still empty and does not belong to piece i, or -1
  // when there is none, so it is of use only while another target is open.
  int otherEmpty(int i) {
    for (int j = 0; j < 4; ++j)
      if (j != own(i) && !(target(j)->image->color == game->colorNormal)) return j;
    return -1;
  }
  bool filled(int j) { return target(j)->image->color == game->colorNormal; }
  int filledCount() {
    int n = 0;
    for (int j = 0; j < 4; ++j) n += filled(j);
    return n;
  }
  // Like move() and up(), sends one event and then runs a frame, so the game has handled it before
  // the test looks at the result.
  void down(pw::Vec2 p, int finger = 0) {
    pw::inputDevice().pointerDown(finger, p);
    h.frame();
  }
  void move(pw::Vec2 p, int finger = 0) {
    pw::inputDevice().pointerMove(finger, p);
    h.frame();
  }
  void up(pw::Vec2 p, int finger = 0) {
    pw::inputDevice().pointerUp(finger, p);
    h.frame();
  }
  // Picks piece i up where it lies, carries it to p and lets go.
  void drag(int i, pw::Vec2 p, int finger = 0) {
    // Presses at the piece's present centre, so it also works on a piece that is still gliding.
    // The move has to come before the release, because a drop is judged by where the piece was
    // carried.
    down(at(piece(i)), finger);
    move(p, finger);
    up(p, finger);
  }
  void place(int i) { drag(i, at(target(own(i)))); }
  // Counts each clip played since the Puzzle was made; it never starts over between boards.
  int sounds(const std::string& clip) {
    const auto& played = pw::audio().played();
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](auto& s) { return s.clip == clip; }));
  }
  bool won() { return h.object("Canvas/WinLayer")->activeSelf(); }
  // A set drops repeats, so a size of 4 means four different pictures.
  std::set<std::string> boardShapes() {
    std::set<std::string> s;
    for (int j = 0; j < 4; ++j) s.insert(target(j)->image->picture);
    return s;
  }
  // Each piece shows the picture of the target it is named after.
  void expectPiecesMatchTargets() {
    // Holds only for a freshly dealt board, since it expects each piece visible and its target
    // still masked. The set of names at the end shows that no two pieces share one.
    std::set<std::string> names;
    for (int i = 0; i < 4; ++i) {
      names.insert(piece(i)->name());
      // Stops here on a piece without a target, as the next lines use own(i) as an index.
      ASSERT_GE(own(i), 0) << piece(i)->name();
      EXPECT_EQ(piece(i)->image->picture, target(own(i))->image->picture);
      EXPECT_EQ(piece(i)->image->color, game->colorNormal);
      EXPECT_EQ(target(own(i))->image->color, game->colorMascara);
    }
    EXPECT_EQ(names, (std::set<std::string>{"1", "2", "3", "4"}));
  }
};

// Compares with the home the game itself has recorded, which moves when the window changes size.
// The scale is checked too, because a held piece is drawn at twice its size and must shrink again.
void expectAtHome(Puzzle& p, int i) {
  EXPECT_NEAR(p.at(p.piece(i)).x, p.game->pos_inicial_objectes[static_cast<size_t>(i)].x, 0.01f);
  EXPECT_NEAR(p.at(p.piece(i)).y, p.game->pos_inicial_objectes[static_cast<size_t>(i)].y, 0.01f);
  EXPECT_EQ(p.piece(i)->localScale(), (pw::Vec3{1, 1, 1}));
}

TEST(ShapePuzzle, ThreeBoardsFillTheBarAndOpenTheWinLayerOnBothLevels) {
  struct Case {
    int dificultad;
    uint32_t seed;
  } cases[] = {{1, 1}, {1, 29}, {2, 7}, {2, 2024}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.dificultad) + " seed " + std::to_string(c.seed));
    HarnessOptions o;
    o.seed = c.seed;
    Puzzle p(c.dificultad, o);
    // Two boards add 0.34 each. A third such step would give 1.02, so the last value is the full
    // bar, 1.
    const float fills[] = {0.34f, 0.68f, 1.f};
    for (int board = 0; board < 3; ++board) {
      SCOPED_TRACE("board " + std::to_string(board));
      EXPECT_FALSE(p.game->STOP_GAME);
      EXPECT_EQ(p.boardShapes().size(), 4u) << "four different shapes";
      p.expectPiecesMatchTargets();
      for (int i = 0; i < 4; ++i) {
        p.place(i);
        EXPECT_EQ(p.game->ACIERTOS, i + 1);
        EXPECT_EQ(p.piece(i)->image->color.a, 0.f) << "a placed piece vanishes";
      }
      EXPECT_EQ(p.filledCount(), 4);
      // Set by the fourth correct piece, and back to false when the loop comes round to the next
      // board.
      EXPECT_TRUE(p.game->STOP_GAME);
      EXPECT_NEAR(p.game->progress->fillAmount, fills[board], 1e-5f);
      EXPECT_EQ(p.sounds("sounds/tada"), board + 1);
      if (board < 2) {
        // Brackets the pause: after 2.4375 s the old board must still be there, and 0.0625 s later
        // the new one must have been dealt.
        p.h.advance(2.5 - 4 * kFrame);
        EXPECT_EQ(p.filledCount(), 4) << "the next board waits 2.5 s";
        p.h.advance(4 * kFrame);
        EXPECT_EQ(p.filledCount(), 0) << "a new board";
        EXPECT_EQ(p.game->ACIERTOS, 0);
        // Lets the new pieces grow to full size before they are compared and dragged.
        p.h.advance(0.5);
      }
    }
    // Three boards of four pieces make 12 placed pieces, hence 24 snaps and 12 touches.
    EXPECT_EQ(p.sounds("sounds/snap"), 2 * 12) << "two snaps for every placed piece";
    EXPECT_EQ(p.sounds("sounds/touch"), 12);
    EXPECT_EQ(p.sounds("sounds/fail"), 0);
    // The win layer is bracketed in the same way: closed 1.9375 s after the last board is filled,
    // open by 2 s.
    p.h.advance(2 - 4 * kFrame);
    EXPECT_FALSE(p.won());
    p.h.advance(4 * kFrame);
    EXPECT_TRUE(p.won());
    // Longer than the 2.5 s pause between boards, so another deal would have shown by now.
    p.h.advance(3);
    EXPECT_EQ(p.filledCount(), 4) << "no fourth board";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(pw::log().problems().empty()) << pw::log().problems().front();
  }
}

// Keys alone: Tab to a piece, Enter picks it up, Tab to its outline, Enter
// lets it go there; a wrong outline answers as a wrong drop does.
TEST(ShapePuzzle, KeysAlonePlayToTheWin) {
  Puzzle p(2);
  bool triedWrong = false;
  // The limit of 90 s of game time turns a stuck game into a failed check after the loop instead
  // of an endless run.
  while (!p.won() && p.h.time() < 90) {
    // Between boards there is nothing to place, so time moves on in quarter seconds until the next
    // deal or the win layer.
    if (p.game->STOP_GAME) {
      p.h.advance(0.25);
      continue;
    }
    // Takes the first piece that is still visible. While STOP_GAME is off at least one must be
    // left, which the ASSERT below holds the game to.
    int i = 0;
    while (i < 4 && p.piece(i)->image->color.a == 0) ++i;
    ASSERT_LT(i, 4);
    ASSERT_TRUE(p.h.tabTo(p.piece(i)->path()));
    p.h.key("enter");
    EXPECT_EQ(p.piece(i)->localScale().x, p.game->SCALE_TOUCH) << "held";
    // Done once, for the first piece of the first board, when the other targets are all empty and
    // otherEmpty() cannot give -1. The piece stays visible after the miss, so the next turn of the
    // loop finds the same one and places it properly.
    if (!triedWrong) {
      triedWrong = true;
      ASSERT_TRUE(p.h.tabTo(p.target(p.otherEmpty(i))->path()));
      p.h.key("enter");
      p.h.advance(kSettle);
      EXPECT_EQ(p.sounds("sounds/fail"), 1);
      continue;
    }
    ASSERT_TRUE(p.h.tabTo(p.target(p.own(i))->path()));
    p.h.key("enter");
    p.h.advance(kSettle);
    EXPECT_EQ(p.piece(i)->image->color.a, 0.f) << "placed";
  }
  EXPECT_TRUE(p.won());
}

TEST(ShapePuzzle, ADropActsOnTheTargetWhoseSquareHoldsThePiece) {
  // Where piece 0 is let go, relative to a target's centre; _RADIO is 200 at 1080p.
  enum Where { Own, OtherEmpty, OwnFilledByItself, Nothing };
  // _RADIO is the full side of the square, so it reaches 100 each way from the centre. The lower
  // and left edges belong to it and the upper and right ones do not: -100 is a hit, 99.5 is a hit,
  // 100 is not. A right drop snaps twice, a wrong one fails once, and a drop outside the squares
  // makes neither sound.
  struct Case {
    const char* name;
    Where where;
    pw::Vec2 offset;
    int snaps, fails, aciertos;
  } cases[] = {
      {"own, centre", Own, {0, 0}, 2, 0, 1},
      {"own, lower-left corner is in", Own, {-100, -100}, 2, 0, 1},
      {"own, right edge is out", Own, {100, 0}, 0, 0, 0},
      {"own, top edge is out", Own, {0, 100}, 0, 0, 0},
      {"own, just inside the top-right", Own, {99.5f, 99.5f}, 2, 0, 1},
      {"another empty target", OtherEmpty, {0, 0}, 0, 1, 0},
      {"another empty target, near its edge", OtherEmpty, {-99, 60}, 0, 1, 0},
      {"nothing: between two targets", Nothing, {0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new puzzle for each case, so the expected counts are plain totals.
    Puzzle p(1);
    pw::Vec2 base;
    if (c.where == Own) base = p.at(p.target(p.own(0)));
    if (c.where == OtherEmpty) base = p.at(p.target(p.otherEmpty(0)));
    // Halfway between two neighbouring targets lies outside both of their squares.
    if (c.where == Nothing) base = (p.at(p.target(1)) + p.at(p.target(2))) * 0.5f;
    const int touches = p.sounds("sounds/touch");
    p.drag(0, base + c.offset);
    EXPECT_EQ(p.sounds("sounds/touch"), touches + 1);
    EXPECT_EQ(p.sounds("sounds/snap"), c.snaps);
    EXPECT_EQ(p.sounds("sounds/fail"), c.fails);
    EXPECT_EQ(p.game->ACIERTOS, c.aciertos);
    EXPECT_EQ(p.filledCount(), c.aciertos);
    EXPECT_EQ(p.piece(0)->image->color.a, c.aciertos ? 0.f : 1.f);
    // -1 stands for no piece held and no finger followed; a drop must restore both, whatever it
    // hit.
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, -1);
    EXPECT_EQ(p.game->fingerID, -1);
    p.h.advance(kSettle);
    // True for a placed piece as well: it turns invisible and still goes back to its home.
    expectAtHome(p, 0);
  }
}

TEST(ShapePuzzle, AFilledTargetTakesNothingMore) {
  Puzzle p(1);
  p.place(0);
  const int j = p.own(0);
  // Another piece dropped on the filled target: no sound, nothing changes.
  p.drag(1, p.at(p.target(j)));
  // Both snaps come from placing piece 0, so the second drop has added none.
  EXPECT_EQ(p.sounds("sounds/snap"), 2);
  EXPECT_EQ(p.sounds("sounds/fail"), 0);
  EXPECT_EQ(p.game->ACIERTOS, 1);
  EXPECT_EQ(p.piece(1)->image->color, p.game->colorNormal);
  p.h.advance(kSettle);
  expectAtHome(p, 1);
}

TEST(ShapePuzzle, APlacedPieceStillAnswersWhereItLies) {
  Puzzle p(1);
  p.place(0);
  p.h.advance(kSettle);
  expectAtHome(p, 0);
  // Asked after piece 0 is placed, so other is sure to be a target that is still empty.
  const int own = p.own(0), other = p.otherEmpty(0);
  struct Case {
    const char* name;
    int target;
    int fails;
  } cases[] = {{"on its own filled target: nothing", own, 0}, {"on another empty target: a miss", other, 1}};
  int fails = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew in each case, because the earlier touches are still in the count.
    const int touches = p.sounds("sounds/touch");
    p.down(p.at(p.piece(0)));
    EXPECT_EQ(p.sounds("sounds/touch"), touches + 1) << "the invisible piece is picked up";
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, 0);
    p.move(p.at(p.target(c.target)));
    p.up(p.at(p.target(c.target)));
    fails += c.fails;
    EXPECT_EQ(p.sounds("sounds/fail"), fails);
    EXPECT_EQ(p.sounds("sounds/snap"), 2);
    EXPECT_EQ(p.game->ACIERTOS, 1) << "counted once";
    EXPECT_EQ(p.filledCount(), 1);
    EXPECT_EQ(p.piece(0)->image->color.a, 0.f) << "still invisible";
    // The next case presses where the piece lies, so it has to be home first.
    p.h.advance(kSettle);
    expectAtHome(p, 0);
  }
}

TEST(ShapePuzzle, ASecondFingerNeitherPicksUpNorDrops) {
  Puzzle p(1);
  const pw::Vec3 home1 = p.piece(1)->position();
  p.down(p.at(p.piece(0)), 0);
  ASSERT_EQ(p.game->POS_PIEZA_ACTUAL, 0);
  EXPECT_EQ(p.piece(0)->localScale(), (pw::Vec3{2, 2, 2}));
  // Piece 0's own target is chosen on purpose: if the second finger could move or drop the held
  // piece, it would score here and ACIERTOS would show it.
  const pw::Vec2 goal = p.at(p.target(p.own(0)));

  p.down(p.at(p.piece(1)), 1);
  EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, 0) << "the second finger picks up nothing";
  EXPECT_EQ(p.sounds("sounds/touch"), 1);
  EXPECT_EQ(p.piece(1)->localScale(), (pw::Vec3{1, 1, 1}));
  p.move(goal, 1);
  EXPECT_EQ(p.piece(1)->position(), home1);
  EXPECT_NE(p.at(p.piece(0)), goal) << "the held piece follows only its own finger";
  p.up(goal, 1);
  EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, 0) << "lifting the second finger drops nothing";
  // The game still follows finger 0, so the drag can be finished normally below.
  EXPECT_EQ(p.game->fingerID, 0);
  EXPECT_EQ(p.game->ACIERTOS, 0);

  p.move(goal, 0);
  p.up(goal, 0);
  EXPECT_EQ(p.game->ACIERTOS, 1);
  EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, -1);
}

TEST(ShapePuzzle, TheHeldPieceIsTestedWhereItWasCarriedNotWhereTheFingerLifts) {
  Puzzle p(1);
  const pw::Vec2 goal = p.at(p.target(p.own(0)));
  p.down(p.at(p.piece(0)));
  // From here on the piece lies on its target, so the release far away in the corner would miss if
  // the release point counted.
  p.move(goal);
  p.up({5, 5});  // the end event's own position plays no part
  EXPECT_EQ(p.game->ACIERTOS, 1);
}

TEST(ShapePuzzle, TouchesDuringThePauseAfterABoardAreIgnored) {
  Puzzle p(1);
  for (int i = 0; i < 4; ++i) p.place(i);
  ASSERT_TRUE(p.game->STOP_GAME);
  // The pieces must be home before one is pressed, yet kSettle has to stay shorter than the 2.5 s
  // pause, or the touch would land on a new board.
  p.h.advance(kSettle);
  const int touches = p.sounds("sounds/touch");
  p.down(p.at(p.piece(2)));
  EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, -1);
  p.move(p.at(p.target(0)));
  p.up(p.at(p.target(0)));
  EXPECT_EQ(p.sounds("sounds/touch"), touches);
  expectAtHome(p, 2);
  // Still the share of one board: the ignored touch has not moved the bar.
  EXPECT_NEAR(p.game->progress->fillAmount, 0.34f, 1e-6f);
}

TEST(ShapePuzzle, PiecesAreTurnedAtEveryDealOnTheHardLevelOnly) {
  // Levels 0 and 3 are there to show that only the value 2 turns the pieces, not each level other
  // than 1.
  struct Case {
    int dificultad;
    bool turned;
  } cases[] = {{1, false}, {2, true}, {0, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dificultad);
    Puzzle p(c.dificultad);
    std::vector<float> first, second;
    for (int i = 0; i < 4; ++i) first.push_back(p.piece(i)->localRotation());
    // Deals again directly, without playing a board to its end, so the two sets of rotations can
    // be compared.
    p.game->init();
    for (int i = 0; i < 4; ++i) second.push_back(p.piece(i)->localRotation());
    for (float r : first) {
      EXPECT_EQ(r, std::floor(r)) << "whole degrees";
      EXPECT_GE(r, 0.f);
      EXPECT_LT(r, 360.f);
    }
    if (c.turned) {
      EXPECT_NE(first, second) << "turned anew at every deal";
      EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](float r) { return r != 0; }));
    } else {
      EXPECT_EQ(first, std::vector<float>(4, 0.f)) << "the scene's rotation stays";
      EXPECT_EQ(second, first);
    }
    for (int j = 0; j < 4; ++j) EXPECT_EQ(p.target(j)->localRotation(), 0.f) << "targets are never turned";
  }
}

TEST(ShapePuzzle, ADropInsideTwoSquaresIsTestedAgainstBothInChildOrder) {
  Puzzle p(1);
  // Bring target `other` beside piece 0's own target, so their squares overlap.
  const int own = p.own(0), other = p.otherEmpty(0);
  const pw::Vec3 c = p.target(own)->position();
  // The centres are now 60 apart and the piece is dropped halfway, 30 from each, well within the
  // 100 that each square reaches.
  p.target(other)->setPosition({c.x + 60, c.y, 0});
  p.drag(0, {c.x + 30, c.y});
  EXPECT_EQ(p.sounds("sounds/snap"), 2);
  // The search does not end at the first target that holds the piece: one drop both scores on its
  // own target and counts as a miss on the other.
  EXPECT_EQ(p.sounds("sounds/fail"), 1);
  EXPECT_EQ(p.game->ACIERTOS, 1);
  const auto& played = pw::audio().played();
  // With fewer than three clips the unsigned size() - 3 below would wrap round to a huge number.
  ASSERT_GE(played.size(), 4u);
  // touch, then the two targets in child order
  std::vector<std::string> order;
  // Keeps the last three clips, those of the drop itself, and leaves out the touch before them.
  for (size_t k = played.size() - 3; k < played.size(); ++k) order.push_back(played[k].clip);
  // The lower index is tested first. With own = 0 and other = 1 the two snaps come before the
  // fail; the other way round, the fail comes first.
  if (own < other)
    EXPECT_EQ(order, (std::vector<std::string>{"sounds/snap", "sounds/snap", "sounds/fail"}));
  else
    EXPECT_EQ(order, (std::vector<std::string>{"sounds/fail", "sounds/snap", "sounds/snap"}));
}

TEST(ShapePuzzle, TheDropSquareAndThePlacesFollowTheWindowSize) {
  struct Case {
    int w, h;
  } cases[] = {{1920, 1080}, {1024, 768}, {1280, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    HarnessOptions o;
    o.width = c.w;
    o.height = c.h;
    Puzzle p(1, o);
    // The smaller of the two ratios applies. For 1024x768 that is min(0.533, 0.711) = 0.533, so
    // _RADIO is about 106.7 and the square reaches 53.3 pixels from the centre.
    const float scale = std::min(c.w / 1920.f, c.h / 1080.f);
    EXPECT_NEAR(p.game->_RADIO, 200 * scale, 1e-3f);
    // Just inside and just outside the square, in pixels of this window.
    const pw::Vec2 goal = p.at(p.target(p.own(0)));
    // The miss comes first because it leaves the target empty for the hit that follows. Half a
    // pixel on either side pins the edge to this window's scale.
    p.drag(0, goal + pw::Vec2{100 * scale + 0.5f, 0});
    EXPECT_EQ(p.game->ACIERTOS, 0);
    p.drag(0, goal + pw::Vec2{100 * scale - 0.5f, 0});
    EXPECT_EQ(p.game->ACIERTOS, 1);
  }
}

TEST(ShapePuzzle, AfterTheWindowChangesSizeADroppedPieceGoesToItsNewPlace) {
  Puzzle p(1);
  // Held while the window shrinks, and gliding while it grows again.
  p.down(p.at(p.piece(3)));
  // Carries the piece away from home, so that the resize below happens in the middle of a drag.
  p.move({900, 500});
  p.h.engine().resize(1024, 768);
  p.h.frame();
  // 1024 / 1920 is the smaller ratio, which makes the side about 106.7 pixels.
  EXPECT_NEAR(p.game->_RADIO, 200 * 1024 / 1920.f, 1e-3f);
  p.move({500, 300});
  p.up({500, 300});
  p.h.advance(kSettle);
  expectAtHome(p, 3);
  // expectAtHome() only compares the piece with the game's own record. These checks also show that
  // the recorded place lies inside the smaller window.
  const pw::Vec2 home = p.at(p.piece(3));
  EXPECT_GT(home.x, 0);
  EXPECT_LT(home.x, 1024) << "on the screen";
  EXPECT_GT(home.y, 0);
  EXPECT_LT(home.y, 768);

  // One frame after this release the piece is still on its way, so the second resize changes the
  // end of a glide that has already begun.
  p.drag(2, {500, 300});
  p.h.engine().resize(1920, 1080);
  p.h.frame();
  p.h.advance(kSettle);
  // The three pieces that were not moving must follow the new size as well.
  for (int i = 0; i < 4; ++i) expectAtHome(p, i);
  EXPECT_NEAR(p.game->pos_inicial_objectes[2].x, p.piece(2)->position().x, 0.01f);
  // And the new places still take the pieces to their targets.
  for (int i = 0; i < 4; ++i) p.place(i);
  EXPECT_EQ(p.game->ACIERTOS, 4);
}

TEST(ShapePuzzle, ScenesThatLackWhatTheScriptNeedsSaySo) {
  // Missing children fail the load, with the scene file, the object and the child.
  struct Broken {
    // Each mention is searched for on its own, so the wording between them may change as long as
    // the file, the object and the child are still named.
    const char* scene;
    std::vector<std::string> mentions;
  } broken[] = {
      {"TestSceneShapesTrayNoFourthPiece",
       {"TestSceneShapesTrayNoFourthPiece.json:", "object \"Game\"", "zona_touch_objetos", "\"Canvas/Piezas\"",
        "has no child \"4\""}},
      {"TestSceneShapesNoSecondTarget",
       {"TestSceneShapesNoSecondTarget.json:", "zona_crear_objetos", "\"Canvas/Siluetas\"", "has no child \"2\""}},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.scene);
    // Starts without a scene so that the load can be made by hand and its error text caught.
    Harness h;
    std::string err;
    EXPECT_FALSE(h.engine().loadScene(b.scene, &err));
    for (const std::string& m : b.mentions) EXPECT_NE(err.find(m), std::string::npos) << err << "\nlacks " << m;
  }
  // What the children carry is checked at start: the game says what is wrong
  // and deals nothing, and touches do nothing.
  struct Unplayable {
    // These scenes do load; the fault shows only when the script starts, so it is looked for in
    // the log after one frame.
    const char* scene;
    std::string mention;
  } unplayable[] = {
      {"TestSceneShapesPieceNoCollider", "piece 2 of \"Canvas/Piezas\" needs an image and a circle collider"},
      {"TestSceneShapesThreePictures", "3 shape pictures; a board needs 4"},
  };
  for (const Unplayable& u : unplayable) {
    SCOPED_TRACE(u.scene);
    Harness h(u.scene);
    h.frame();
    auto* game = h.object("Game")->script<Game12_Formes>();
    ASSERT_NE(game, nullptr);
    const auto& problems = pw::log().problems();
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& s) {
      return s.find(u.mention) != std::string::npos;
    })) << (problems.empty() ? "no problem logged" : problems.front());
    // This flag is what a script that cannot deal leaves set, and the press and release below must
    // then pick nothing up.
    EXPECT_TRUE(game->STOP_GAME);
    // The pointer is driven directly, as a Puzzle would load the normal scene instead.
    pw::inputDevice().pointerDown(0, h.object("Canvas/Piezas")->child(0)->position().xy());
    h.frame();
    pw::inputDevice().pointerUp(0, {960, 540});
    h.frame();
    EXPECT_EQ(game->POS_PIEZA_ACTUAL, -1);
  }
}

// The program itself, from the menu, with the stored language and level: an
// input script that knows nothing of the deal carries every loose piece to
// every outline in turn, slowly enough for each to glide home, as a child
// trying each hole would.
TEST(ShapePuzzle, TheRealProgramIsPlayedFromTheMenuToTheWinLayer) {
  struct Case {
    int language, level;
    const char* praise;
  } cases[] = {{2, 2, "¡BIEN HECHO!"}, {3, 1, "BEM FEITO!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language) + " level " + std::to_string(c.level));
    const std::filesystem::path dir = makeTempDir();
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the program starts.
    std::ofstream(dir / "settings.ini") << "LANGUAGE=" << c.language << "\nDIFICULTAD=" << c.level << "\n";
    std::ofstream in(dir / "play.txt");
    in << "0.5 tap Canvas/Games/Game12\n";
    // Centres of the four columns in window pixels, shared by pieces and outlines; the pieces lie
    // at a height of 200 or 224, the outlines are reached at 630. They must follow the scene's
    // layout.
    const int tx[] = {360, 760, 1160, 1560}, py[] = {200, 224, 200, 224};
    // One try takes 0.6 s and a board 16 tries, or 9.6 s. The extra 2.8 s outlasts the 2.5 s pause
    // before the next deal. Three boards bring t to about 2 + 3 * 12.4 = 39.2, so the program is
    // run for 42 s, which leaves time for the win layer. Tries left over once a board is full fall
    // into the pause and do nothing.
    double t = 2;
    for (int board = 0; board < 3; ++board, t += 2.8)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j, t += 0.6) {
          in << t << " touch-begin 0 " << tx[i] << " " << py[i] << "\n";
          in << t + 0.1 << " touch-move 0 " << tx[j] << " 630\n";
          in << t + 0.2 << " touch-end 0 " << tx[j] << " 630\n";
        }
    // Flushes the script to disk, as another process is about to read it.
    in.close();
    const std::string cmd =
        std::string("'") + POLLYWICK_BINARY + "' --headless --scene MainMenu --seed 5 --settings '" +
        (dir / "settings.ini").string() + "' --input '" + (dir / "play.txt").string() + "' --seconds " +
        std::to_string(static_cast<int>(t) + 3) + " --dump '" + (dir / "dump.json").string() + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, so it has to be taken apart before the exit code can be
    // compared. A failure returns here, before the directory is removed, and the printed command
    // can still be run on its files.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const nlohmann::json d = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(d["scene"], "Game12_Formes");
    EXPECT_TRUE(d["problems"].empty()) << d["problems"].dump();
    EXPECT_EQ(d["statics"]["GameHelper"]["DIFICULTAD"], c.level);
    int turned = 0;
    for (const auto& o : d["objects"]) {
      const std::string path = o["path"];
      if (path == "Canvas/WinLayer") {
        EXPECT_EQ(o["active"], true);
      } else if (path == "Canvas/WinLayer/Text") {
        EXPECT_EQ(o["text"], c.praise);
      } else if (path == "Canvas/Top/Bar/progress") {
        EXPECT_NEAR(o["fill"].get<double>(), 1, 1e-6);
      }
      // rfind with position 0 can match only at the very start, so this picks the paths that begin
      // with the tray's.
      if (path.rfind("Canvas/Piezas/", 0) == 0) turned += o["rotation"].get<double>() != 0;
    }
    // Compares two truth values: level 2 needs at least one turned piece, level 1 must have none.
    EXPECT_EQ(turned > 0, c.level == 2) << "pieces lie turned on the hard level only";
  }
}

}  // namespace
