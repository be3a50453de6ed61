// Spelling through the headless engine: what a deal puts on the screen for
// every word, dragging letters with one finger and not two, the place kept in
// the settings (its wrap, a pause left early, values out of range), whole
// games to the win layer, and scenes or a word list the game cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "games/words/spelling/Game7_Words.h"
#include "games/words/wordlist/WordList.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

const std::string kScene = "Game7_Words";
// The settings key under which the word number is kept. The warning for a stored value out of
// range is also found by this text.
const std::string kKey = "GAME7_WORDS";

// A visit to the game with helpers that read its state and send it input. The pointer game belongs
// to the loaded scene, so visit() looks it up again after each load; after loading another scene,
// call visit() before using it.
struct Play {
  Harness h;
  Game7_Words* game = nullptr;

  // A visit with this stored word number (none: a first visit) in a language.
  explicit Play(std::optional<int> stored = std::nullopt, int idioma = 1, uint32_t seed = 1) : h("", options(seed)) {
    // Language and stored word are set before visit(), because start-up reads both: they decide
    // the word dealt and the clips loaded. IDIOMA is static, so setting it for each Play also
    // keeps an earlier test's language out.
    GameHelper::IDIOMA = idioma;
    if (stored) pw::settings().setInt(kKey, *stored);
    visit();
  }
  // Static, as it is called in the initialiser list to build h, before the Play is complete. A
  // fixed seed makes the deals repeatable.
  static HarnessOptions options(uint32_t seed) {
    HarnessOptions o;
    o.seed = seed;
    return o;
  }
  // A function of its own because ASSERT_ macros return from the function they stand in and cannot
  // be used in a constructor. The order matters: the first frame must run before the helpers can
  // find any dealt pieces.
  void visit() {
    EXPECT_TRUE(h.load(kScene));
    h.frame();  // start-up deals the first word
    game = h.object("Game")->script<Game7_Words>();
    ASSERT_NE(game, nullptr);
    h.advance(0.25);  // the sizes are read
  }

  // IDIOMA counts from 1 and the rows of _paraules from 0. This holds for languages 1 to 3 only; a
  // test with another code must read the row itself.
  std::string word() const {
    return game->_paraules[static_cast<size_t>(GameHelper::IDIOMA - 1)][static_cast<size_t>(game->LEVEL)];
  }
  // Here k is a place in the word, counted from 0, with a hyphen or space taking a place like any
  // letter.
  pw::SceneObject* piece(size_t k) const { return game->listaObjetos[k].get(); }
  pw::Color colour(size_t k) const { return Game7_Words::stateOf(piece(k))->image->color; }
  // Anything not in the normal colour counts as hidden, so a letter marked by help is still hidden
  // until the right letter is dropped on it.
  bool hidden(size_t k) const { return !(colour(k) == game->colorNormal); }
  std::vector<size_t> hiddenPieces() const {
    std::vector<size_t> out;
    for (size_t k = 0; k < game->listaObjetos.size(); ++k)
      if (hidden(k)) out.push_back(k);
    return out;
  }
  // The index returned is the letter's slot on the tray, or -1 when this deal did not put it
  // there; callers must check before using it.
  int trayLetterNamed(const std::string& name) const {
    for (int j = 0; j < Game7_Words::kTrayLetters; ++j)
      if (game->touchLetter(j)->name() == name) return j;
    return -1;
  }
  pw::Vec2 at(size_t k) const { return piece(k)->position().xy(); }
  // The home place as the game last recorded it, which is not always where the tray lies now:
  // after a resize the two differ until the game reads the layout again.
  pw::Vec2 home(int j) const { return game->pos_inicial_lletres[static_cast<size_t>(j)].xy(); }

  // A frame follows each event so that the game has handled it before the test looks at the result
  // or sends the next one.
  void down(int finger, pw::Vec2 p) {
    pw::inputDevice().pointerDown(finger, p);
    h.frame();
  }
  void move(int finger, pw::Vec2 p) {
    pw::inputDevice().pointerMove(finger, p);
    h.frame();
  }
  void up(int finger, pw::Vec2 p, bool cancelled = false) {
    pw::inputDevice().pointerUp(finger, p, cancelled);
    h.frame();
  }
  // Tray letter j picked up, carried to a point and let go there; then the
  // letter is given the time to glide home.
  void drag(int j, pw::Vec2 to, int finger = 0) {
    down(finger, game->touchLetter(j)->position().xy());
    move(finger, to);
    up(finger, to);
    h.advance(0.25);
  }
  // The right tray letter dropped on every hidden piece.
  void spell() {
    // The hidden places are listed once, before the first drop, so letters becoming visible on the
    // way do not disturb the loop. One tray letter can serve twice because drag() waits for it to
    // return. The last drag ends 0.25 s after its drop, and the tests that time the pause count
    // from there.
    for (size_t k : hiddenPieces()) {
      int j = trayLetterNamed(piece(k)->name());
      ASSERT_GE(j, 0) << "the tray lacks " << piece(k)->name();
      drag(j, at(k));
    }
  }
  // The same with keys alone: Tab to the tray letter, Enter, Tab to the
  // hidden letter, Enter.
  void spellWithKeys() {
    for (size_t k : hiddenPieces()) {
      int j = trayLetterNamed(piece(k)->name());
      ASSERT_GE(j, 0) << "the tray lacks " << piece(k)->name();
      // Focus must be able to reach both the tray letter and the hidden place; if either cannot be
      // reached by Tab, the helper stops here.
      ASSERT_TRUE(h.tabTo(game->touchLetter(j)->path()));
      h.key("enter");
      ASSERT_TRUE(h.tabTo(piece(k)->path()));
      h.key("enter");
      h.advance(0.25);
    }
  }
  // Counts over the whole log of sounds so far, so a test either expects a total or takes the
  // count first and expects one more.
  int played(const std::string& clip) const {
    int n = 0;
    for (auto& s : pw::audio().played()) n += s.clip == clip;
    return n;
  }
  float fill() const { return game->progress->fillAmount; }
  bool won() { return h.object("Canvas/WinLayer")->activeInHierarchy(); }
  // The default is no possible word number, so a key that was never written cannot pass for a
  // stored place.
  int stored() const { return pw::settings().getInt(kKey, -12345); }
};

// Looks for part of a message, so the tests do not depend on its full wording.
bool inProblems(const std::string& part) {
  for (auto& p : pw::log().problems())
    if (p.find(part) != std::string::npos) return true;
  return false;
}

TEST(Spelling, EveryWordOfEveryLanguageIsDealtWithItsHiddenLettersOnTheTray) {
  for (int idioma : {1, 2, 3}) {
    SCOPED_TRACE(idioma);
    // One visit serves the whole language: the loop sets LEVEL and deals again, which avoids
    // loading the scene for each word.
    Play p(0, idioma);
    for (int level = 0; level < p.game->TOTAL_LEVELS; ++level) {
      SCOPED_TRACE(level);
      p.game->LEVEL = level;
      // No frame runs between this call and the checks, so names, pictures and colours must all be
      // in place when init() returns.
      p.game->init();
      const std::string word = p.word();
      ASSERT_EQ(p.game->listaObjetos.size(), word.size());
      for (size_t k = 0; k < word.size(); ++k) {
        EXPECT_EQ(p.piece(k)->name(), std::string(1, word[k]));
        // Picture files carry the letter's position in two digits: position 7 gives "letters/07"
        // and position 12 gives "letters/12".
        int pos = p.game->getPosLletra(static_cast<char16_t>(word[k]));
        ASSERT_GE(pos, 0);
        EXPECT_EQ(p.piece(k)->findChild("imatge")->image->picture,
                  "letters/" + std::string(pos < 10 ? "0" : "") + std::to_string(pos));
      }
      const auto hidden = p.hiddenPieces();
      EXPECT_EQ(static_cast<int>(hidden.size()), p.game->ACIERTOS_TO_WIN);
      EXPECT_GE(p.game->ACIERTOS_TO_WIN, 1);
      // At most half the word is hidden, rounded down: 3 keys allow 1 hidden letter and 7 keys
      // allow 3.
      EXPECT_LE(p.game->ACIERTOS_TO_WIN, static_cast<int>(word.size()) / 2);
      for (size_t k : hidden) EXPECT_TRUE(p.colour(k) == p.game->colorMascara);

      std::set<std::string> tray;
      for (int j = 0; j < Game7_Words::kTrayLetters; ++j) {
        pw::SceneObject* t = p.game->touchLetter(j);
        tray.insert(t->name());
        ASSERT_EQ(t->name().size(), 1u);
        // The keys 7 and 9 are in the game's key table but belong to no word, so offering them
        // would waste a place on the tray.
        EXPECT_NE(t->name(), "7");
        EXPECT_NE(t->name(), "9");
        int pos = p.game->getPosLletra(static_cast<char16_t>(t->name()[0]));
        EXPECT_EQ(t->image->picture, p.game->_imatge_lletres[static_cast<size_t>(pos)]);
      }
      EXPECT_EQ(tray.size(), 10u) << "ten different letters";
      // Without this a word could not be finished, since a hidden place is filled only by a tray
      // letter of the same name.
      for (size_t k : hidden) EXPECT_TRUE(tray.count(p.piece(k)->name())) << "missing " << p.piece(k)->name();
    }
  }
}

// Two words written as one: the hyphen and the space are shown as they are,
// never hidden, and count for nothing; the word is spelt by its letters.
TEST(Spelling, AHyphenOrASpaceIsShownNeverHiddenAndTheLettersAreSpelt) {
  struct Case {
    int idioma, level;
    const char* keys;
  } cases[] = {{1, 126, "T-SHIRT"},
               {1, 25, "PENCIL CASE"},
               {1, 58, "ICE CREAM"},
               {3, 21, "QUADRO-NEGRO"},
               {3, 110, "GUARDA-CHUVA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Play p(c.level, c.idioma);
    ASSERT_EQ(p.word(), c.keys);
    const std::string word = c.keys;
    const size_t fixed = word.find_first_of("- ");
    // Each word in the table has exactly one hyphen or space, so the letters are the length less
    // one. QUADRO-NEGRO has 12 keys and 11 letters, so at most 5 may be hidden; counting the
    // hyphen would allow 6.
    const int letters = static_cast<int>(word.size()) - 1;
    // The hidden places change from deal to deal, so one deal could miss the hyphen by luck; forty
    // make that unlikely.
    for (int deal = 0; deal < 40; ++deal) {
      p.game->init();
      EXPECT_FALSE(p.hidden(fixed)) << "deal " << deal;
      EXPECT_LE(p.game->ACIERTOS_TO_WIN, letters / 2);
      EXPECT_EQ(p.piece(fixed)->findChild("imatge")->image->picture, word[fixed] == '-' ? "letters/40" : "letters/41");
    }
    if (word[fixed] == ' ') {
      EXPECT_LT(p.piece(fixed)->size().x, p.piece(0)->size().x) << "a space is a narrow gap";
    }
    // The last init() was not followed by a frame, so the new pieces get the same time as after a
    // visit before letters are dropped on them.
    p.h.advance(0.25);
    p.spell();
    EXPECT_EQ(p.game->ACIERTOS, p.game->ACIERTOS_TO_WIN);
    EXPECT_TRUE(p.game->STOP_GAME) << "complete";
  }
}

TEST(Spelling, TheTwoLetterPortugueseWordsHideOneLetter) {
  for (int level : {56, 78}) {
    Play p(level, 3);
    EXPECT_EQ(p.word(), level == 56 ? "P2" : "P3");
    // Two keys give 2 / 2 = 1, so the least and the most that may be hidden are the same.
    EXPECT_EQ(p.game->ACIERTOS_TO_WIN, 1);
    EXPECT_EQ(p.hiddenPieces().size(), 1u);
  }
}

TEST(Spelling, AllSpokenWordsOfTheLanguageAreDecodedAtStartAndTheDealSpeaksOne) {
  struct Case {
    int idioma;
    int folder;  // a language code outside 1..3 speaks and spells English
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idioma);
    Play p(std::nullopt, c.idioma);
    ASSERT_EQ(p.game->arraySonidoParaules.size(), 137u);
    for (size_t i = 0; i < 137; ++i) {
      pw::AudioClip* clip = p.game->arraySonidoParaules[i];
      ASSERT_NE(clip, nullptr);
      // Clips are numbered from 1 and words from 0, so index 0 is clip 1 and index 136 is clip
      // 137.
      EXPECT_EQ(clip->name(), "formes/" + std::to_string(c.folder) + "/" + std::to_string(i + 1));
      EXPECT_TRUE(clip->decoded()) << "decoded at start, not when first spoken";
      EXPECT_GT(clip->length(), 0.f) << clip->name();
    }
    EXPECT_EQ(p.played("formes/" + std::to_string(c.folder) + "/87"), 1) << "word 86 is clip 87";
    const char* lips[] = {"LIPS", "LABIOS", "L2BIOS"};
    // Read by folder and not through word(), which would look for row -1 with code 0 and row 6
    // with code 7.
    EXPECT_EQ(p.game->_paraules[static_cast<size_t>(c.folder - 1)][86], lips[c.folder - 1]);
    // The dealt pieces are joined to show that the word on the screen is the one spoken, in the
    // same language.
    std::string row;
    for (auto& piece : p.game->listaObjetos) row += piece->name();
    EXPECT_EQ(row, lips[c.folder - 1]);
    ASSERT_TRUE(p.h.tap("Canvas/Speak"));
    EXPECT_EQ(p.played("formes/" + std::to_string(c.folder) + "/87"), 2);
  }
}

TEST(Spelling, TheStoredWordIsUsedWhenItIsAWordNumberElseTheFirstVisitWord) {
  struct Case {
    std::optional<int> stored;
    int level;
    // Having no stored value is normal and falls back to word 86 silently; a value outside 0 to
    // 136 falls back to the same word but is reported. The cases take both ends of the range and
    // the first value beyond each.
    bool warns;
  } cases[] = {{std::nullopt, 86, false}, {0, 0, false},      {136, 136, false},     {-1, 86, true},
               {137, 86, true},           {100000, 86, true}, {INT32_MIN, 86, true}, {INT32_MAX, 86, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
    Play p(c.stored);
    EXPECT_EQ(p.game->LEVEL, c.level);
    EXPECT_EQ(p.game->listaObjetos.size(), p.word().size());
    EXPECT_FALSE(p.game->STOP_GAME);
    EXPECT_EQ(inProblems("GAME7_WORDS"), c.warns);
    EXPECT_EQ(p.h.object("Canvas/Card/Picture")->image->picture,
              p.game->_imatge_paraules[static_cast<size_t>(c.level)]);
  }
}

// A child spells four words, starting two before the end of the list; the
// place wraps to the head and the win layer opens two seconds after the last.
TEST(Spelling, PlayedToTheWinLayerAcrossTheWrapOfTheStoredWord) {
  for (int idioma : {1, 2, 3}) {
    SCOPED_TRACE(idioma);
    Play p(134, idioma);
    const int levels[] = {134, 135, 136, 0};
    for (int w = 0; w < 4; ++w) {
      SCOPED_TRACE(w);
      ASSERT_EQ(p.game->LEVEL, levels[w]);
      EXPECT_FALSE(p.game->STOP_GAME);
      // Taken before spelling because the log keeps the sounds of the earlier words of this visit.
      const int complete = p.played("sounds/complete");
      p.spell();
      EXPECT_TRUE(p.game->STOP_GAME) << "the word is complete";
      EXPECT_EQ(p.game->ACIERTOS, p.game->ACIERTOS_TO_WIN);
      EXPECT_EQ(p.played("sounds/complete"), complete + 1);
      // Each word adds 0.26: the bar shows 0.26, 0.52, 0.78, and then 1.04 cut to 1, which is why
      // the fourth word wins.
      EXPECT_NEAR(p.fill(), std::min(1.f, 0.26f * static_cast<float>(w + 1)), 1e-5f);
      if (w < 3) {
        EXPECT_EQ(p.stored(), levels[w]) << "kept through the pause";
        // spell() has already used 0.25 s, so this check falls at 2.45 s and the next at 2.55 s;
        // the new word must be dealt between them.
        p.h.advance(2.2);  // 2.45 s after the drop
        EXPECT_EQ(p.game->LEVEL, levels[w]);
        p.h.advance(0.1);
        // The remainder makes the wrap: (136 + 1) % 137 is 0.
        EXPECT_EQ(p.game->LEVEL, (levels[w] + 1) % 137);
        EXPECT_EQ(p.stored(), p.game->LEVEL);
        p.h.advance(0.25);
      }
    }
    // The winning word does not wait for a pause: the place has moved on and is stored before the
    // win layer opens.
    EXPECT_EQ(p.game->LEVEL, 1) << "advanced at once on the fourth word";
    EXPECT_EQ(p.stored(), 1);
    EXPECT_FALSE(p.won());
    p.h.advance(1.5);  // 1.75 s after the drop
    EXPECT_FALSE(p.won());
    // This brings the time to 2.25 s after the drop, so the layer must open between 1.75 s and
    // here.
    p.h.advance(0.5);
    EXPECT_TRUE(p.won());
    const char* praise[] = {"GOOD JOB!", "¡BIEN HECHO!", "BEM FEITO!"};
    EXPECT_EQ(p.h.object("Canvas/WinLayer/Text")->text->text, praise[idioma - 1]);
    // Well past the pause that follows an ordinary word, so a deal still waiting to happen would
    // show.
    p.h.advance(5);
    EXPECT_EQ(p.game->LEVEL, 1) << "no word after the win";
    EXPECT_TRUE(p.game->STOP_GAME);

    p.visit();  // the next visit goes on after the last complete word
    EXPECT_EQ(p.game->LEVEL, 1);
  }
}

TEST(Spelling, KeysAlonePlayToTheWin) {
  Play p(10);
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(w);
    p.spellWithKeys();
    EXPECT_TRUE(p.game->STOP_GAME) << "the word is complete";
    // With the 0.25 s inside spellWithKeys() this is 2.85 s after the drop, enough for the next
    // deal after words one to three and for the win layer after the fourth.
    p.h.advance(2.6);
  }
  EXPECT_TRUE(p.won());
}

// Reached by keys or a switch, a tray letter says its name in the chosen
// language, and every letter of the words has one in every language.
TEST(Spelling, ATrayLetterReachedByKeysSaysItsName) {
  for (int idioma = 1; idioma <= 3; ++idioma) {
    SCOPED_TRACE(idioma);
    Play p(std::nullopt, idioma);
    for (int j = 0; j < Game7_Words::kTrayLetters; ++j) {
      pw::SceneObject* letter = p.game->touchLetter(j);
      ASSERT_TRUE(p.h.tabTo(letter->path()));
      ASSERT_FALSE(pw::audio().played().empty());
      // Only the last sound is compared, as the deal and the letters reached earlier have left
      // theirs in the log.
      EXPECT_EQ(pw::audio().played().back().clip,
                "frases/" + std::to_string(idioma) + "/" + letterPhrase(letter->name()[0]))
          << letter->name();
    }
    // The tray holds only ten letters of one deal, so the clips for the whole key table are loaded
    // directly.
    for (int key : p.game->_array_lletres_char) {
      if (isFixedKey(static_cast<char>(key)) || key == '7' || key == '9') continue;  // no letter of the words
      const std::string name = letterPhrase(static_cast<char>(key));
      ASSERT_FALSE(name.empty()) << static_cast<char>(key);
      pw::AudioClip* clip = pw::audio().load("frases/" + std::to_string(idioma) + "/" + name);
      EXPECT_NE(clip->chunk(), nullptr) << name;
    }
  }
  EXPECT_FALSE(inProblems("missing sound"));
}

TEST(Spelling, AHiddenLetterThatIsTwiceInTheWordIsFilledByOneTrayLetterDroppedTwice) {
  Play p(13);  // BANANA
  ASSERT_EQ(p.word(), "BANANA");
  // Deal again until the deal hides both N and nothing else.
  for (int tries = 0; tries < 500; ++tries) {
    auto hidden = p.hiddenPieces();
    if (hidden == std::vector<size_t>{2, 4}) break;
    p.game->init();
  }
  ASSERT_EQ(p.hiddenPieces(), (std::vector<size_t>{2, 4}));
  p.h.advance(0.25);
  int n = p.trayLetterNamed("N"), count = 0;
  for (int j = 0; j < 10; ++j) count += p.game->touchLetter(j)->name() == "N";
  EXPECT_EQ(count, 1) << "one N on the tray";
  p.drag(n, p.at(2));
  EXPECT_EQ(p.game->ACIERTOS, 1);
  // One drop fills only the place under it, so the second N still needs a drop of its own.
  EXPECT_FALSE(p.game->STOP_GAME);
  // The letter must return to its own slot among the tray's children, not only to its position,
  // since the slot is the index used to find it.
  EXPECT_EQ(p.h.object("Canvas/Tray")->child(static_cast<size_t>(n))->name(), "N") << "back in its place";
  EXPECT_EQ(p.game->touchLetter(n)->position().xy(), p.home(n));
  p.drag(n, p.at(4));
  EXPECT_EQ(p.game->ACIERTOS, 2);
  EXPECT_TRUE(p.game->STOP_GAME);
  EXPECT_EQ(p.played("sounds/complete"), 1);
}

TEST(Spelling, DropsOnHiddenShownAndEmptyPlacesAndTheLetterAlwaysGoesHome) {
  enum Where { RightOnHidden, WrongOnHidden, OnShown, Nowhere, RightOnHelped };
  struct Case {
    const char* name;
    Where where;
    int aciertos;
    int success;  // two one-shots for a right letter
    int fail;
  } cases[] = {{"right letter", RightOnHidden, 1, 2, 0},
               {"wrong letter", WrongOnHidden, 0, 0, 1},
               {"on a shown letter", OnShown, 0, 0, 0},
               {"away from the word", Nowhere, 0, 0, 0},
               {"right letter after help", RightOnHelped, 1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play p(0);  // CAR: one hidden letter
    ASSERT_EQ(p.hiddenPieces().size(), 1u);
    const size_t k = p.hiddenPieces()[0];
    // With one hidden place in three, place 0 is shown unless it is the hidden one, and then place
    // 1 is.
    const size_t shown = k == 0 ? 1 : 0;
    int j = p.trayLetterNamed(p.piece(k)->name());
    pw::Vec2 to = p.at(k);
    if (c.where == WrongOnHidden) {
      // The ten tray letters are all different, so the next one is sure to be wrong; the remainder
      // turns slot 9 back to 0.
      j = (j + 1) % 10;
    } else if (c.where == OnShown) {
      to = p.at(shown);
      j = p.trayLetterNamed(p.piece(shown)->name());
      // A shown letter need not be on the tray. Any letter will do then, because a drop on a shown
      // place counts as neither right nor wrong.
      if (j < 0) j = 0;
    } else if (c.where == Nowhere) {
      to = {100, 900};
    } else if (c.where == RightOnHelped) {
      ASSERT_TRUE(p.h.tap("Canvas/Help"));
      // Help only changes the colour: the place still waits for its letter, and filling it
      // afterwards scores as usual.
      EXPECT_TRUE(p.colour(k) == p.game->colorAjuda);
      ASSERT_TRUE(p.h.tap("Canvas/Help"));
      EXPECT_TRUE(p.colour(k) == p.game->colorAjuda) << "help twice changes nothing";
      EXPECT_TRUE(p.colour(shown) == p.game->colorNormal);
    }
    // Carried under the finger at the size of the word's letters.
    const int touches = p.played("sounds/touch");  // the help button sounds too
    p.down(0, p.game->touchLetter(j)->position().xy());
    EXPECT_EQ(p.played("sounds/touch"), touches + 1);
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, j);
    EXPECT_FLOAT_EQ(p.game->touchLetter(j)->localScale().x, p.game->SCALE_TOUCH);
    EXPECT_GT(p.game->SCALE_TOUCH, 1.f) << "held a little bigger";
    p.move(0, to);
    EXPECT_EQ(p.game->touchLetter(j)->position().xy(), to);
    p.up(0, to);
    // The drop is judged in the frame of the release, before the letter has glided home.
    EXPECT_EQ(p.game->ACIERTOS, c.aciertos);
    EXPECT_EQ(p.played("sounds/success"), c.success);
    EXPECT_EQ(p.played("sounds/fail"), c.fail);
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, -1);
    EXPECT_EQ(p.hidden(k), c.aciertos == 0);
    p.h.advance(0.25);
    EXPECT_EQ(p.game->touchLetter(j)->position().xy(), p.home(j));
    EXPECT_EQ(p.game->touchLetter(j)->localScale(), (pw::Vec3{1, 1, 1}));
    EXPECT_EQ(p.h.object("Canvas/Tray")->child(static_cast<size_t>(j)), p.game->touchLetter(j));
  }
}

TEST(Spelling, ASecondFingerCanNeitherPickUpNorDropTheHeldLetter) {
  for (bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "second touch cancelled" : "second finger lifted");
    Play p(0);
    const size_t k = p.hiddenPieces()[0];
    const int j = p.trayLetterNamed(p.piece(k)->name());
    const int other = (j + 1) % 10;
    p.down(0, p.game->touchLetter(j)->position().xy());
    p.move(0, {960, 700});
    p.down(1, p.game->touchLetter(other)->position().xy());
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, j);
    EXPECT_EQ(p.game->fingerID, 0);
    // The second finger goes to the very place where the held letter would score, so a release
    // taken for the wrong finger would show in ACIERTOS.
    p.move(1, p.at(k));
    EXPECT_EQ(p.game->touchLetter(j)->position().xy(), (pw::Vec2{960, 700})) << "only its own finger moves it";
    EXPECT_EQ(p.game->touchLetter(other)->position().xy(), p.home(other));
    p.up(1, p.at(k), cancelled);
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, j) << "still held";
    EXPECT_EQ(p.game->ACIERTOS, 0);
    EXPECT_TRUE(p.hidden(k));
    p.move(0, p.at(k));
    p.up(0, p.at(k));
    EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, -1);
    EXPECT_EQ(p.game->ACIERTOS, 1);
    // Only the first finger's pick-up sounded; the press on the other letter was ignored
    // altogether.
    EXPECT_EQ(p.played("sounds/touch"), 1);
  }
}

TEST(Spelling, AfterTheScreenChangesSizeLettersDropAndGoHomeByTheNewLayout) {
  Play p(0);
  p.h.engine().resize(1024, 768);
  p.h.frame();
  const size_t k = p.hiddenPieces()[0];
  const int j = p.trayLetterNamed(p.piece(k)->name());
  pw::SceneObject* letter = p.game->touchLetter(j);
  const pw::Vec2 laidOut = letter->position().xy();
  // Makes sure the test means something: home() still holds the place from before the resize, and
  // if the two were equal, a letter going to the old place would pass.
  ASSERT_NE(laidOut, p.home(j)) << "the tray moved with the screen";
  p.drag(j, p.at(k));
  EXPECT_EQ(p.game->ACIERTOS, 1) << "the drop square follows the smaller letters";
  // Sizes are in units of a 1920 wide layout, so the radius shrinks with the width: a letter 96
  // wide gives 96 * 1024 / 1920 = 51.2.
  EXPECT_NEAR(p.game->_RADIO, p.piece(k)->size().x * 1024.f / 1920.f, 0.01f);
  EXPECT_EQ(letter->position().xy(), laidOut) << "home is where the tray is now";
}

TEST(Spelling, TouchesInThePauseAreIgnoredButHelpAndSpeakAct) {
  Play p(0);
  // Leaves the game 0.25 s into the pause, well before the next word is dealt, so the touches
  // below fall inside it.
  p.spell();
  ASSERT_TRUE(p.game->STOP_GAME);
  p.down(0, p.game->touchLetter(0)->position().xy());
  EXPECT_EQ(p.game->POS_PIEZA_ACTUAL, -1);
  p.up(0, p.game->touchLetter(0)->position().xy());
  EXPECT_EQ(p.played("sounds/touch"), 1) << "only the spelling's own pick-up";
  ASSERT_TRUE(p.h.tap("Canvas/Speak"));
  // Word 0 is clip 1, spoken once by the deal and once by the button.
  EXPECT_EQ(p.played("formes/1/1"), 2);
}

TEST(Spelling, LeavingDuringThePauseKeepsTheStoredWord) {
  struct Case {
    double leaveAfter;  // seconds after the last drop
    // The stored number changes when the next word is dealt, between 2.4 s and 2.6 s after the
    // drop. Leaving earlier brings the same word back at the next visit.
    int next;
  } cases[] = {{0.1, 10}, {2.4, 10}, {2.6, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaveAfter);
    Play p(10);
    p.spell();  // ends 0.25 s after the drop
    ASSERT_TRUE(p.game->STOP_GAME);
    p.h.advance(c.leaveAfter - 0.25);
    ASSERT_TRUE(p.h.load("MainMenu"));
    p.h.frame();
    EXPECT_EQ(p.stored(), c.next);
    p.visit();
    EXPECT_EQ(p.game->LEVEL, c.next);
  }
}

TEST(Spelling, ATrayOrLetterTemplateWithoutAChildTheScriptNeedsFailsToLoad) {
  struct Case {
    const char* scene;
    const char* field;
    const char* missing;
  } cases[] = {{"FixtureBrokenGame7_WordsTray", "zona_lletres_touch", "has no child \"9\""},
               {"FixtureBrokenGame7_WordsTemplate", "prefabLletra", "has no child \"imatge\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Harness h;
    std::string error;
    // Loaded through the engine to get the error text. The load itself must fail, before any frame
    // runs, and the text must name the object, the field and the absent child.
    ASSERT_FALSE(h.engine().loadScene(c.scene, &error));
    EXPECT_NE(error.find("\"Game\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_NE(error.find(c.missing), std::string::npos) << error;
  }
}

TEST(Spelling, WithoutAWordListTheGameDoesNotStartAndNothingBreaks) {
  Harness h;
  ASSERT_TRUE(h.load(kScene));
  auto* game = h.object("Game")->script<Game7_Words>();
  // Cleared after the load and before the first frame, because start-up deals in that frame. This
  // is why the test does not use Play, whose constructor would already have dealt a word.
  game->_paraules.clear();  // as a missing or malformed words.json leaves it
  h.frame();
  EXPECT_TRUE(inProblems("no word list")) << pw::log().problems().size();
  EXPECT_TRUE(game->listaObjetos.empty());
  EXPECT_TRUE(game->STOP_GAME);
  EXPECT_TRUE(game->arraySonidoParaules.empty()) << "nothing loaded for a game that cannot start";
  // The tray is still in the scene though nothing was dealt, so a touch on its first letter must
  // pick up nothing.
  pw::inputDevice().pointerDown(0, game->zona_lletres_touch->child(0)->position().xy());
  h.frame();
  pw::inputDevice().pointerUp(0, {960, 540});
  h.frame();
  EXPECT_TRUE(h.tap("Canvas/Help"));
  EXPECT_TRUE(h.tap("Canvas/Speak"));
  // Longer than both the pause between words and the wait for the win layer, so anything set to
  // happen later would have happened.
  h.advance(3);
  EXPECT_EQ(game->POS_PIEZA_ACTUAL, -1);
}

}  // namespace
