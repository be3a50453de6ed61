// The memory game through the headless engine: board sizes and geometry, the
// turn of two cards, what is ignored while a pair resolves, and a whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/audio/audio.h"
#include "games/words/memory/Game3_Memory.h"
#include "pollywick/animator.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

// Every test gets a freshly loaded scene. The helpers reach the board in two ways, by calling the
// script directly or by reading the scene objects a player would see.
struct Memory : ::testing::Test {
  Harness h{"Game3_Memory"};
  Game3_Memory* game = nullptr;

  // The frame comes before the lookup so the scene has had one update by the time a test touches
  // the game.
  void SetUp() override {
    h.frame();
    game = h.object("Game")->script<Game3_Memory>();
    ASSERT_NE(game, nullptr);
  }
  // Loops over several cases call this because a board that has been dealt cannot be dealt again.
  // The pointer is fetched anew after loading, as the old one belongs to the scene loaded before.
  void restart() {
    ASSERT_TRUE(h.load("Game3_Memory"));
    h.frame();
    game = h.object("Game")->script<Game3_Memory>();
  }
  // The size travels as text, the way a scene button passes its argument. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void deal(int size) {
    ASSERT_TRUE(h.call("Game", "init", std::to_string(size)));
    h.frame();
  }
  std::string card(int k) { return "Canvas/Board/" + std::to_string(k); }
  std::string picture(int k) { return h.object(card(k) + "/Interior/Imatge")->image->picture; }
  // Two cards of one pair, and a card of another picture.
  std::pair<int, int> pairOf(int k) {
    // Compares what the cards show in the scene, not the game's own bookkeeping. The second number
    // is -1 when no other card has the picture, so callers that loop over a board check it first.
    for (int j = 0; j < static_cast<int>(game->listaCartas.size()); ++j)
      if (j != k && picture(j) == picture(k)) return {k, j};
    return {k, -1};
  }
  // Gives the lowest card with a different picture, so for card 0 the answer is 1 or more, or -1
  // if all cards are alike.
  int otherThan(int k) {
    for (int j = 0; j < static_cast<int>(game->listaCartas.size()); ++j)
      if (picture(j) != picture(k)) return j;
    return -1;
  }
  // Calls the script straight away and so gets past a cover that has stopped taking touches. Tests
  // that need the real route tap the card's Tapa instead.
  void open(int k) { ASSERT_TRUE(h.call("Game", "onClickCarta", std::to_string(k))); }
  // The game's own sounds: the spoken instruction comes from its own button.
  std::vector<pw::PlayedSound> gameSounds() {
    std::vector<pw::PlayedSound> out;
    // Searching backwards from position 0 can match only at the start, so this drops exactly the
    // clips whose path begins with that folder.
    for (auto& s : pw::audio().played())
      if (s.clip.rfind("frases/", 0) != 0) out.push_back(s);
    return out;
  }
  size_t soundsPlayed() { return gameSounds().size(); }
  std::string lastSound() { return gameSounds().empty() ? "" : gameSounds().back().clip; }
  bool coverTakesTouches(int k) { return h.object(card(k) + "/Tapa")->button->interactable; }
  std::string state(int k, const char* part) { return h.object(card(k) + "/" + part)->animator->current(); }
  // Counts whole-line matches, so the expected text must agree to the last character, trailing
  // space included.
  int logged(const std::string& line) {
    auto& lines = pw::log().debugLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(Memory, StartLayerChoosesTheBoardSize) {
  // Sizes 1 to 4 have their own boards. Anything else, below or above, falls back to 4 by 2. Size
  // 3, for example, gives 5 * 4 = 20 cards and 10 pairs to win.
  struct Case {
    int size, cols, rows;
  } cases[] = {{1, 4, 2}, {2, 4, 3}, {3, 5, 4}, {4, 7, 4}, {0, 4, 2}, {5, 4, 2}, {-3, 4, 2}};
  for (auto c : cases) {
    SCOPED_TRACE(c.size);
    restart();
    EXPECT_TRUE(h.object("Canvas/InitLayer")->activeInHierarchy());
    EXPECT_TRUE(game->listaCartas.empty());
    deal(c.size);
    EXPECT_FALSE(h.object("Canvas/InitLayer")->activeInHierarchy());
    EXPECT_EQ(game->COLS, c.cols);
    EXPECT_EQ(game->ROWS, c.rows);
    EXPECT_EQ(game->ACIERTO_TO_WIN, c.cols * c.rows / 2);
    ASSERT_EQ(game->listaCartas.size(), static_cast<size_t>(c.cols * c.rows));
    std::map<std::string, int> uses;
    for (int k = 0; k < c.cols * c.rows; ++k) {
      EXPECT_EQ(game->listaCartas[static_cast<size_t>(k)]->name(), std::to_string(k));
      // Counting cards per picture proves the deal: as many different pictures as pairs, and each
      // of them exactly twice.
      uses[Game3_Memory::textureName(picture(k))]++;
    }
    EXPECT_EQ(uses.size(), static_cast<size_t>(game->ACIERTO_TO_WIN));
    for (auto& [name, n] : uses) EXPECT_EQ(n, 2) << name;
  }
}

TEST_F(Memory, SizeButtonsPassTheirSizeAndAnswerAtOnce) {
  // The count is taken first and compared as a difference, so sounds from the start of the scene
  // do not matter.
  size_t before = soundsPlayed();
  ASSERT_TRUE(h.tap("Canvas/InitLayer/Size3"));
  EXPECT_EQ(game->COLS, 5);
  EXPECT_EQ(game->ROWS, 4);
  EXPECT_EQ(soundsPlayed(), before + 1);
  EXPECT_EQ(lastSound(), "sounds/touch");
}

TEST_F(Memory, GridIsCentredInTheBoardWithoutGaps) {
  // The board must have its size before the deal, which lays the cards out from it. Five columns
  // allow 800 / 5 = 160 and four rows allow 200, so the square card is 160. The rows fill 640 of
  // 800, leaving 80 above and below. Card 19 is column 4, row 3: x = 640, y = 80 + 3 * 160 = 560.
  h.object("Canvas/Board")->setSize({800, 800});
  deal(3);
  struct Case {
    int k;
    float x, y;
  } cases[] = {{0, 0, 80}, {1, 160, 80}, {4, 640, 80}, {5, 0, 240}, {19, 640, 560}};
  for (auto c : cases) {
    SCOPED_TRACE(c.k);
    pw::SceneObject* o = game->listaCartas[static_cast<size_t>(c.k)].get();
    EXPECT_FLOAT_EQ(o->localPosition().x, c.x);
    EXPECT_FLOAT_EQ(o->localPosition().y, c.y);
    EXPECT_FLOAT_EQ(o->size().x, 160);
    EXPECT_FLOAT_EQ(o->size().y, 160);
    EXPECT_FLOAT_EQ(o->localScale().x, 1);
    // The cover follows the card's size, so it is what a finger meets.
    EXPECT_GT(o->findChild("Tapa")->size().x, 100);
    EXPECT_LE(o->findChild("Tapa")->size().x, 160);
  }
}

TEST_F(Memory, PicturesAreARandomChoiceWhenThereAreMoreThanPairs) {
  // Size 4 has 28 cards and needs 14 pictures: the first case offers exactly that many, the second
  // leaves a real choice.
  struct Case {
    size_t pictures;
  } cases[] = {{14}, {22}};
  for (auto c : cases) {
    SCOPED_TRACE(c.pictures);
    restart();
    // Makes sure the resize below only shortens the list; growing it would add empty picture
    // names.
    ASSERT_GE(game->texturasCartas.size(), c.pictures);
    game->texturasCartas.resize(c.pictures);
    std::set<std::string> offered(game->texturasCartas.begin(), game->texturasCartas.end());
    deal(4);
    std::set<std::string> used;
    for (int k = 0; k < 28; ++k) used.insert(picture(k));
    EXPECT_EQ(used.size(), 14u);
    for (auto& p : used) EXPECT_TRUE(offered.count(p)) << p;
  }
}

TEST_F(Memory, OpenCardTouchedAgainIsRejectedAndTheTurnWaits) {
  deal(1);
  open(0);
  EXPECT_EQ(game->numTouch, 1);
  EXPECT_EQ(state(0, "Tapa"), "AbrirTapa");
  EXPECT_EQ(state(0, "Interior"), "AbrirCarta");
  size_t sounds = soundsPlayed();

  // The direct call gets as far as the game's own check, which logs a line and changes nothing
  // else.
  open(0);
  EXPECT_EQ(logged("toca una carta diferente... "), 1);
  EXPECT_EQ(soundsPlayed(), sounds);
  EXPECT_EQ(game->numTouch, 1);
  EXPECT_FALSE(game->STOP_GAME);

  // A finger on the open card does not even reach the game.
  h.tap(card(0) + "/Tapa");
  EXPECT_EQ(logged("toca una carta diferente... "), 1);
  EXPECT_EQ(soundsPlayed(), sounds);

  int other = pairOf(0).second;
  open(other);
  // The second card is judged as it opens: the touch count is back to 0 and the pair is already
  // counted, while STOP_GAME holds off further touches.
  EXPECT_EQ(game->numTouch, 0);
  EXPECT_TRUE(game->STOP_GAME);
  EXPECT_EQ(game->ACIERTOS, 1);
}

TEST_F(Memory, TouchesWhileAPairResolvesAreIgnored) {
  struct Case {
    bool pair;
    double resolving;  // seconds until touches count again
    const char* sound;
    float volume;
  } cases[] = {{true, 1.0, "sounds/success", 1.f}, {false, 1.2, "sounds/fail", 0.5f}};
  for (auto c : cases) {
    SCOPED_TRACE(c.pair ? "pair" : "wrong pair");
    restart();
    deal(1);
    int a = 0, b = c.pair ? pairOf(0).second : otherThan(0);
    // Finds a card outside the turn. Card 0 is a and b is at least 1, so the result is 1, or 2
    // when b is 1.
    int spare = 1;
    while (spare == b) ++spare;
    open(a);
    open(b);
    EXPECT_TRUE(game->STOP_GAME);

    // Stops two frames short of the end of the pause, and the later advance of four frames lands
    // two frames past it. For a pair that is 0.969 s and then 1.031 s, which pins the limit from
    // both sides.
    h.advance(c.resolving - 2.0 / 64);
    size_t sounds = soundsPlayed();
    open(spare);
    EXPECT_EQ(game->numTouch, 0);
    EXPECT_EQ(soundsPlayed(), sounds);
    // The result sound is still the latest one, so the ignored touch did not even play a flip.
    EXPECT_EQ(lastSound(), c.sound);
    EXPECT_FLOAT_EQ(gameSounds().back().volume, c.volume);

    h.advance(4.0 / 64);
    EXPECT_FALSE(game->STOP_GAME);
    open(spare);
    EXPECT_EQ(game->numTouch, 1);
    EXPECT_EQ(game->posTapa[0], spare);
  }
}

TEST_F(Memory, WrongPairClosesAndEitherCardMayStartTheNextTurn) {
  deal(1);
  int a = 0, b = otherThan(0);
  // The same wrong pair is played twice, so each of its cards gets to open the following turn.
  for (int first : {a, b}) {
    SCOPED_TRACE(first);
    open(a);
    open(b);
    // The cards are closed and their covers take touches again by about 0.93 s, yet the turn
    // itself stays locked until 1.2 s. The further 0.4 s passes that second limit.
    h.advance(0.9 + 2.0 / 64);
    for (int k : {a, b}) {
      EXPECT_EQ(state(k, "Tapa"), "CerrarTapa");
      EXPECT_EQ(state(k, "Interior"), "CerrarCarta");
      EXPECT_TRUE(coverTakesTouches(k));
    }
    h.advance(0.4);
    ASSERT_FALSE(game->STOP_GAME);
    // Through the cover button, as a finger would.
    ASSERT_TRUE(h.tap(card(first) + "/Tapa"));
    EXPECT_EQ(game->numTouch, 1);
    EXPECT_EQ(game->posTapa[0], first);
    EXPECT_FALSE(coverTakesTouches(first));
    open(first == a ? b : a);  // finish the turn so the loop starts clean
    h.advance(1.3);
  }
  EXPECT_EQ(game->ACIERTOS, 0);
}

TEST_F(Memory, WholeGameByTouchEndsOnTheWinLayer) {
  ASSERT_TRUE(h.tap("Canvas/InitLayer/Size1"));
  h.advance(0.5);
  // One miss first, then every pair.
  int miss = otherThan(0);
  h.tap(card(0) + "/Tapa");
  h.tap(card(miss) + "/Tapa");
  // A miss locks the board for 1.2 s, so a shorter wait would lose the next tap.
  h.advance(1.3);
  std::set<int> done;
  for (int k = 0; k < 8; ++k) {
    if (done.count(k)) continue;
    auto [x, y] = pairOf(k);
    ASSERT_GE(y, 0);
    done.insert({x, y});
    // Checked before each pair, so the win layer is also shown to be absent with three of four
    // pairs found.
    EXPECT_FALSE(h.object("Canvas/WinLayer")->activeSelf());
    ASSERT_TRUE(h.tap(card(x) + "/Tapa"));
    ASSERT_TRUE(h.tap(card(y) + "/Tapa"));
    h.advance(1.1);
    EXPECT_EQ(state(x, "Interior"), "AciertoCarta");
    EXPECT_FALSE(coverTakesTouches(x)) << "a matched card stays out of play";
  }
  EXPECT_EQ(game->ACIERTOS, 4);
  EXPECT_TRUE(h.object("Canvas/WinLayer")->activeInHierarchy());
  std::map<std::string, int> heard;
  for (auto& p : pw::audio().played()) heard[p.clip]++;
  // One miss and four pairs are five turns of two cards, hence ten flips.
  EXPECT_EQ(heard["sounds/flip"], 10);
  EXPECT_EQ(heard["sounds/success"], 4);
  EXPECT_EQ(heard["sounds/fail"], 1);
  EXPECT_EQ(heard["sounds/win"], 1);
  EXPECT_EQ(h.dump()["problems"].size(), 0u) << h.dump()["problems"].dump();

  // A matched card touched again is not a card of a new turn.
  size_t sounds = soundsPlayed();
  h.tap(card(0) + "/Tapa");
  EXPECT_EQ(game->numTouch, 0);
  EXPECT_EQ(soundsPlayed(), sounds);
}

// Keys alone: the size by Tab and Enter, then every card the same way; a
// card that is open takes the focus no more.
TEST_F(Memory, WholeGameWithKeysAloneEndsOnTheWinLayer) {
  ASSERT_TRUE(h.tabTo("Canvas/InitLayer/Size2"));
  h.key("enter");
  h.advance(0.5);
  ASSERT_EQ(game->listaCartas.size(), 12u);
  int miss = otherThan(0);
  // The deliberate miss comes first, so the keys must also be able to return to cards that were
  // opened and closed again.
  ASSERT_TRUE(h.tabTo(card(0) + "/Tapa"));
  h.key("enter");
  h.advance(0.5);
  EXPECT_NE(h.focus(), card(0) + "/Tapa") << "an open card gives the focus away";
  ASSERT_TRUE(h.tabTo(card(miss) + "/Tapa"));
  h.key("enter");
  h.advance(1.3);
  std::set<int> done;
  for (int k = 0; k < 12; ++k) {
    if (done.count(k)) continue;
    auto [x, y] = pairOf(k);
    ASSERT_GE(y, 0);
    done.insert({x, y});
    ASSERT_TRUE(h.tabTo(card(x) + "/Tapa"));
    h.key("enter");
    ASSERT_TRUE(h.tabTo(card(y) + "/Tapa"));
    h.key("enter");
    h.advance(1.1);
  }
  EXPECT_EQ(game->ACIERTOS, 6);
  EXPECT_TRUE(h.object("Canvas/WinLayer")->activeInHierarchy());
}

TEST_F(Memory, UnsafeCallsAreIgnored) {
  open(0);  // before any board exists
  EXPECT_EQ(game->numTouch, 0);
  deal(2);
  // A board already exists, so this call changes nothing: 12 cards and 6 pairs remain from size 2.
  deal(4);  // a second start button, as two fingers can press
  EXPECT_EQ(game->listaCartas.size(), 12u);
  EXPECT_EQ(game->ACIERTO_TO_WIN, 6);
  // Valid cards are 0 to 11, so 12 is the first index past the end. No bad index may leave a trace
  // in the turn.
  for (int bad : {-1, 12, 1000}) {
    open(bad);
    EXPECT_EQ(game->numTouch, 0) << bad;
    EXPECT_EQ(game->posTapa[0], -1) << bad;
  }
}

TEST(MemoryPictures, TooFewPicturesRepeatInsteadOfReadingPastTheList) {
  Harness h("Game3_Memory");
  h.frame();
  auto* g = h.object("Game")->script<Game3_Memory>();
  // Size 1 needs four pictures and only three are offered, so at least one has to serve two pairs.
  g->texturasCartas = {"emoji/cat", "emoji/dog", "emoji/cow"};
  h.call("Game", "init", "1");
  ASSERT_EQ(g->listaCartas.size(), 8u);
  for (auto& o : g->listaCartas) {
    std::string p = o->find("Interior/Imatge")->image->picture;
    EXPECT_TRUE(p == "emoji/cat" || p == "emoji/dog" || p == "emoji/cow") << p;
  }
  // The shortage is reported as a problem even though the board is dealt in full.
  EXPECT_FALSE(pw::log().problems().empty());
}

}  // namespace
