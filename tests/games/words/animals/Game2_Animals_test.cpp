// The animal picture cards through the headless engine: the random order and
// paging both ways, the label in capitals in each language, the sound button
// and what the name and sound buttons cut off; and the animal table itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "games/words/animals/Game2_Animals.h"
#include "games/words/wordlist/WordList.h"
#include "pollywick/animator.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

// Starts a fresh headless scene for each test and keeps a pointer to the script on its "Game"
// object. The tests drive the script through presses, taps and keys, then compare its own fields,
// such as the order and the position in it, with what the card's scene objects show. An animal
// number indexes the name table, the sound flags and the picture files alike, while
// _CURRENT_ELEMENT is a position in array_random, so the two must not be mixed up.
struct Animals : ::testing::Test {
  Harness h{"Game2_Animals"};
  Game2_Animals* game = nullptr;

  // The frame runs before the script is looked up. A fatal failure here makes GoogleTest skip the
  // test body, so the tests may use game without a null check.
  void SetUp() override {
    h.frame();
    game = h.object("Game")->script<Game2_Animals>();
    ASSERT_NE(game, nullptr);
  }
  // Searches row 0, the English names, whatever IDIOMA is. A name that is not in the table gives
  // the row's size rather than -1, so a caller can catch a misspelling by checking for less than
  // 72.
  int animalNamed(const std::string& english) {
    auto& row = game->_animals_names[0];
    return static_cast<int>(std::find(row.begin(), row.end(), english) - row.begin());
  }
  // Pages straight to the position that shows this animal.
  void showAnimal(int animal) {
    // Turns an animal number back into its position: if the order began 5, 9, 2, animal 9 would
    // set _CURRENT_ELEMENT to 1. The animal must be in the order, since a failed search gives the
    // position one past the end.
    auto& order = game->array_random;
    game->_CURRENT_ELEMENT = static_cast<int>(std::find(order.begin(), order.end(), animal) - order.begin());
    game->loadElement();
  }
  std::string picture() { return h.object("Canvas/Card/Picture")->image->picture; }
  std::string label() { return h.object("Canvas/Card/Name")->text->text; }
  bool soundButtonShown() { return h.object("Canvas/Card/Sound")->activeInHierarchy(); }
  // The empty case is handled first because back() on an empty container is undefined.
  std::string lastSound() { return pw::audio().played().empty() ? "" : pw::audio().played().back().clip; }
  // Picture names have two digits, so 7 gives "animals/07" and 37 gives "animals/37". The spoken
  // names use the plain number instead, as in "animales/1/3".
  static std::string pictureOf(int animal) {
    return "animals/" + std::string(animal < 10 ? "0" : "") + std::to_string(animal);
  }
};

TEST_F(Animals, StartsAtTheFirstOfAShuffledOrderOfAllAnimals) {
  ASSERT_EQ(game->array_random.size(), 72u);
  // 72 entries, 72 different values, lowest 0 and highest 71: together these leave no room for a
  // gap or a repeat, so the order is a permutation of 0 to 71.
  std::set<int> seen(game->array_random.begin(), game->array_random.end());
  EXPECT_EQ(seen.size(), 72u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 71);
  EXPECT_EQ(game->_CURRENT_ELEMENT, 0);
  EXPECT_EQ(picture(), pictureOf(game->array_random[0]));
  // The sorted order 0, 1, 2 and so on is what an unshuffled list would hold.
  std::vector<int> identity(72);
  for (int i = 0; i < 72; ++i) identity[static_cast<size_t>(i)] = i;
  EXPECT_NE(game->array_random, identity);

  // Each visit draws its own order.
  std::vector<int> first = game->array_random;
  ASSERT_TRUE(h.load("Game2_Animals"));
  h.frame();
  // The old pointer belongs to the scene that was just replaced, so the script is looked up again
  // before its new order is read.
  game = h.object("Game")->script<Game2_Animals>();
  EXPECT_NE(game->array_random, first);
  EXPECT_EQ(game->_CURRENT_ELEMENT, 0);
}

TEST_F(Animals, SeventyTwoNextPressesShowEveryAnimalOnceAndComeBack) {
  const std::string start = picture();
  std::set<std::string> seen{start};
  // The loop goes one press past the last card: at k = 71 the position is 71, and at k = 72 it is
  // 72 % 72 = 0, the starting card again.
  for (int k = 1; k <= 72; ++k) {
    ASSERT_TRUE(h.call("Game", "onClickNext"));
    EXPECT_EQ(game->_CURRENT_ELEMENT, k % 72);
    EXPECT_EQ(picture(), pictureOf(game->array_random[static_cast<size_t>(k % 72)]));
    seen.insert(picture());
  }
  // The start and the first 71 presses give 72 pictures; the last press inserts the start again,
  // which the set ignores.
  EXPECT_EQ(seen.size(), 72u);
  EXPECT_EQ(picture(), start);
}

TEST_F(Animals, PagingWrapsAtBothEnds) {
  ASSERT_TRUE(h.call("Game", "onClickPrev"));
  EXPECT_EQ(game->_CURRENT_ELEMENT, 71);
  EXPECT_EQ(picture(), pictureOf(game->array_random[71]));
  ASSERT_TRUE(h.call("Game", "onClickNext"));
  EXPECT_EQ(game->_CURRENT_ELEMENT, 0);
  EXPECT_EQ(picture(), pictureOf(game->array_random[0]));
}

TEST_F(Animals, ArrowButtonsPageAndBounceTheCard) {
  const int first = game->array_random[0];
  ASSERT_TRUE(h.tap("Canvas/Next"));
  h.frame();
  EXPECT_EQ(game->_CURRENT_ELEMENT, 1);
  // The bounce is seen as the name of the card animator's current state, read one frame after the
  // tap.
  EXPECT_EQ(h.object("Canvas/Card")->animator->current(), "Aparecer");
  ASSERT_TRUE(h.tap("Canvas/Prev"));
  h.frame();
  EXPECT_EQ(picture(), pictureOf(first));
}

// In C++ the % operator keeps the sign of the left side, so -1 % 72 is -1 and could not serve as a
// position. The expected results stay in 0 to n - 1: -73 gives 71, since -73 + 144 = 71. With n =
// 0, where % is undefined, the answer must be 0.
TEST(AnimalsMod, IsNeverNegative) {
  struct Case {
    int k, n, r;
  } cases[] = {{-1, 72, 71}, {0, 72, 0}, {71, 72, 71}, {72, 72, 0}, {-73, 72, 71}, {145, 72, 1}, {5, 0, 0}};
  for (auto c : cases) EXPECT_EQ(Game2_Animals::mod(c.k, c.n), c.r) << c.k << " mod " << c.n;
}

TEST_F(Animals, LabelIsTheNameInCapitalsInTheChosenLanguage) {
  // The animal is given by its English name in each row, so only the label depends on idioma: 1
  // English, 2 Spanish, 3 Portuguese. The accented rows matter most, because capitals made for
  // plain ASCII letters alone would leave the ã of "cão" or the ü of "pingüino" small.
  struct Case {
    int idioma;
    const char* animal;
    const char* label;
  } cases[] = {
      {2, "seahorse", "CABALLITO DE MAR"},
      {3, "seal", "FOCA"},
      {3, "sea star", "ESTRELA-DO-MAR"},
      {3, "dog", "CÃO"},
      {2, "penguin", "PINGÜINO"},
      {1, "panda bear", "PANDA BEAR"},
      {2, "bat", "MURCIÉLAGO"},
      {3, "seahorse", "CAVALO-MARINHO"},
      {3, "jellyfish", "ÁGUA-VIVA"},
      {1, "zebra", "ZEBRA"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.animal);
    // The language is set before showAnimal() loads the card, so that the load picks the label in
    // it.
    GameHelper::IDIOMA = c.idioma;
    int animal = animalNamed(c.animal);
    ASSERT_LT(animal, 72);
    showAnimal(animal);
    EXPECT_EQ(label(), c.label);
    EXPECT_EQ(picture(), pictureOf(animal));
  }
}

TEST_F(Animals, SoundButtonShowsOnlyForAnimalsWithASound) {
  int hidden = 0;
  // Starts at position 0 and pages once per turn, so the 72 turns cover the whole shuffled order
  // and end back at the first card.
  for (int p = 0; p < 72; ++p) {
    int animal = game->array_random[static_cast<size_t>(p)];
    EXPECT_EQ(soundButtonShown(), static_cast<bool>(game->_animals_with_sound[static_cast<size_t>(animal)]))
        << game->_animals_names[0][static_cast<size_t>(animal)];
    hidden += soundButtonShown() ? 0 : 1;
    game->onClickNext();
  }
  // The comparison in the loop would also hold if the flags and the button were wrong in the same
  // way, for instance all on. The fixed count rules that out: 72 animals less 49 with a sound
  // leaves 23.
  EXPECT_EQ(hidden, 23);
  showAnimal(animalNamed("hedgehog"));
  EXPECT_FALSE(soundButtonShown());
  showAnimal(animalNamed("lion"));
  EXPECT_TRUE(soundButtonShown());
}

TEST_F(Animals, NameAndSoundPlayTheCurrentAnimalsClips) {
  // The number in a clip is the animal's place in the table: zebra 0, hedgehog 3, dog 37, seahorse
  // 67, deer 70. Spoken names sit in a folder per language with the plain number; animal sounds
  // need no language and use two digits, hence "00" for the zebra.
  struct Case {
    int idioma;
    const char* animal;
    const char* method;
    const char* clip;
  } cases[] = {
      {1, "dog", "onClickPlayName", "animales/1/37"},
      {2, "dog", "onClickPlayName", "animales/2/37"},
      {3, "dog", "onClickPlayName", "animales/3/37"},
      {9, "dog", "onClickPlayName", "animales/3/37"},  // any other language reads Portuguese
      {1, "dog", "onClickPlaySound", "sounds/animals/37"},
      {1, "zebra", "onClickPlaySound", "sounds/animals/00"},
      // No sound of its own: the animal-sound button says the name instead.
      {1, "hedgehog", "onClickPlaySound", "animales/1/3"},
      {2, "seahorse", "onClickPlaySound", "animales/2/67"},
      {3, "deer", "onClickPlaySound", "animales/3/70"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::string(c.animal) + " " + c.method);
    GameHelper::IDIOMA = c.idioma;
    showAnimal(animalNamed(c.animal));
    ASSERT_TRUE(h.call("Game", c.method));
    EXPECT_EQ(lastSound(), c.clip);
  }
}

TEST_F(Animals, NameAndSoundButtonsCutOffWhatPlaysAndPagingDoesNot) {
  // The expected name clips are those of language 1, which this test does not set, so it relies on
  // the language it starts with.
  struct Case {
    const char* animal;
    const char* button;  // scene path, tapped like a finger would
    bool stops;
    const char* clip;
  } cases[] = {
      {"lion", "Canvas/Next", false, "sounds/flip"},
      {"lion", "Canvas/Prev", false, "sounds/flip"},
      {"lion", "Canvas/Card/Speaker", true, "animales/1/11"},
      {"lion", "Canvas/Card/Picture", true, "animales/1/11"},
      {"lion", "Canvas/Card/Sound", true, "sounds/animals/11"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.button);
    showAnimal(animalNamed(c.animal));
    // Counted after showAnimal(), so only a stop made by the tap itself shows up in the
    // difference.
    const size_t stopsBefore = pw::audio().stopped().size();
    ASSERT_TRUE(h.tap(c.button));
    // A single frame, because a new card says its name after kNameAfter, and that clip would then
    // replace the flip as the last sound.
    h.frame();
    EXPECT_EQ(lastSound(), c.clip);
    // Fatal on a mismatch, since the next check reads the last stop and needs the list to hold
    // one.
    ASSERT_EQ(pw::audio().stopped().size(), stopsBefore + (c.stops ? 1 : 0));
    // The stop comes before the new clip, so the new clip is heard.
    if (c.stops) {
      // With 5 clips in the list by now, the stop must have been made when there were 4. A stop
      // made after the new clip would have recorded 5.
      EXPECT_EQ(pw::audio().stopped().back().playedBefore, pw::audio().played().size() - 1);
    }
  }
  // An animal without a sound: its name, after one stop.
  showAnimal(animalNamed("octopus"));
  const size_t stopsBefore = pw::audio().stopped().size();
  ASSERT_TRUE(h.call("Game", "onClickPlaySound"));
  EXPECT_EQ(pw::audio().stopped().size(), stopsBefore + 1);
  EXPECT_EQ(lastSound(), "animales/1/50");
}

// A child who cannot read hears each animal's name as its card appears,
// once the page's flip is over; paging on quickly names only the last one.
TEST_F(Animals, EachAnimalSaysItsNameAsItAppears) {
  // Takes a position in the order, not an animal number, and builds the clip name for language 1.
  auto name = [&](int position) {
    return "animales/1/" + std::to_string(game->array_random[static_cast<size_t>(position)]);
  };
  // Counts over the whole list of played clips, so 0 means the name was not said at any point up
  // to now, and 1 that it was not repeated.
  auto said = [&](const std::string& clip) {
    int n = 0;
    for (auto& p : pw::audio().played()) n += p.clip == clip;
    return n;
  };
  // SetUp has already run a frame, so exactly kNameAfter is enough for the first card; the later
  // waits add 0.1 s because they start at a tap.
  h.advance(Game2_Animals::kNameAfter);
  EXPECT_EQ(said(name(0)), 1) << "the first card at start";
  ASSERT_TRUE(h.tap("Canvas/Next"));
  ASSERT_TRUE(h.tap("Canvas/Next"));
  h.advance(Game2_Animals::kNameAfter + 0.1);
  EXPECT_EQ(said(name(1)), 0) << "paged past before its name";
  EXPECT_EQ(said(name(2)), 1);
  EXPECT_EQ(lastSound(), name(2));
  ASSERT_TRUE(h.tap("Canvas/Prev"));
  h.advance(Game2_Animals::kNameAfter + 0.1);
  // Position 1 was skipped earlier with a count of 0, so this 1 comes from paging back to it.
  EXPECT_EQ(said(name(1)), 1);
}

TEST_F(Animals, StopGameMakesTheButtonsDoNothing) {
  game->STOP_GAME = true;
  // Compared at the end: neither a flip nor a spoken name may be added while STOP_GAME is set.
  const size_t played = pw::audio().played().size();
  for (const char* m : {"onClickPrev", "onClickNext", "onClickPlayName", "onClickPlaySound"}) {
    // True here only shows that the call reached the script; the checks on the position and the
    // sound count show that nothing came of it.
    ASSERT_TRUE(h.call("Game", m));
    EXPECT_EQ(game->_CURRENT_ELEMENT, 0) << m;
  }
  EXPECT_EQ(pw::audio().played().size(), played);
}

// Keys alone: the arrows reach the next button, Enter pages, and the focus
// on the picture says the animal's name; Escape goes home.
TEST_F(Animals, KeysPageSayTheNameAndGoHome) {
  ASSERT_TRUE(h.tabTo("Canvas/Next"));
  const int first = game->array_random[0];
  h.key("enter");
  EXPECT_EQ(game->_CURRENT_ELEMENT, 1);
  EXPECT_EQ(picture(), pictureOf(game->array_random[1]));
  // Emptied so that a clip found below can only come from moving the focus, as no key is pressed
  // on the picture.
  pw::audio().played().clear();
  ASSERT_TRUE(h.tabTo("Canvas/Card/Picture"));
  ASSERT_FALSE(pw::audio().played().empty());
  // The expected clip is looked up in the English sound table by animal number, so the position
  // goes through array_random first.
  EXPECT_EQ(pw::audio().played().back().clip,
            game->_animals_sound_en[static_cast<size_t>(game->array_random[1])]->name());
  ASSERT_TRUE(h.tabTo("Canvas/Prev"));
  h.key("space");
  EXPECT_EQ(picture(), pictureOf(first));
  h.key("escape");
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
}

TEST_F(Animals, HouseButtonGoesBackToTheMenu) {
  ASSERT_TRUE(h.tap("Canvas/Home"));
  // Gives the change of scene a quarter of a second before the dump is read.
  h.advance(0.25);
  EXPECT_EQ(h.dump()["scene"], "MainMenu");
}

// The data file is what the speech generator and the cards both read.
TEST(AnimalTable, FileHoldsTheSeventyTwoAnimalsAndTheTellingRows) {
  std::string path = pw::findResource("words/animals", {".json"});
  ASSERT_FALSE(path.empty());
  std::ifstream in(path);
  nlohmann::json doc = nlohmann::json::parse(in);
  const auto& animals = doc.at("animals");
  ASSERT_EQ(animals.size(), 72u);

  // The order is part of the data: an animal's index names its picture and its clips, so inserting
  // one in the middle would shift every later animal onto the wrong files.
  const char* english[72] = {
      "zebra",   "turtle", "gorilla",   "hedgehog", "monkey",   "lemur",     "elephant", "duck",      "panda bear",
      "horse",   "cat",    "lion",      "fish",     "seagull",  "tiger",     "rabbit",   "butterfly", "pig",
      "peacock", "bee",    "owl",       "vulture",  "canary",   "mosquito",  "rhino",    "snake",     "whale",
      "donkey",  "goat",   "coyote",    "seal",     "rooster",  "leopard",   "wolf",     "bat",       "bear",
      "sheep",   "dog",    "puma",      "frog",     "toad",     "cow",       "bull",     "squirrel",  "giraffe",
      "dolphin", "camel",  "crocodile", "penguin",  "crab",     "octopus",   "rat",      "kangaroo",  "ant",
      "snail",   "spider", "pigeon",    "shark",    "worm",     "ladybug",   "hippo",    "hyena",     "lizard",
      "panther", "prawn",  "fly",       "sea star", "seahorse", "jellyfish", "scorpion", "deer",      "koala"};
  // 23 names, which leaves 72 - 23 = 49 animals with a sound.
  const std::set<std::string> without = {"hedgehog", "lemur",    "fish",      "butterfly", "giraffe", "crab",
                                         "octopus",  "rat",      "kangaroo",  "ant",       "snail",   "spider",
                                         "pigeon",   "shark",    "worm",      "ladybug",   "lizard",  "prawn",
                                         "sea star", "seahorse", "jellyfish", "scorpion",  "deer"};
  int withSound = 0;
  for (size_t i = 0; i < 72; ++i) {
    SCOPED_TRACE(english[i]);
    EXPECT_EQ(animals[i].at("en"), english[i]);
    EXPECT_EQ(animals[i].at("sound").get<bool>(), !without.count(english[i]));
    withSound += animals[i].at("sound").get<bool>() ? 1 : 0;
    for (const char* l : {"es", "pt"}) {
      std::string name = animals[i].at(l);
      EXPECT_FALSE(name.empty());
      // A name already in capitals would come back from upperCaseWord() unchanged and fail here.
      EXPECT_NE(upperCaseWord(name), name) << "names are lower case";
    }
  }
  EXPECT_EQ(withSound, 49);

  struct Row {
    size_t index;
    const char *en, *es, *pt;
  } rows[] = {{8, "panda bear", "oso panda", "urso panda"},
              {18, "peacock", "pavo real", "pavão"},
              {23, "mosquito", "mosquito", "mosquito"},
              {30, "seal", "foca", "foca"},
              {34, "bat", "murciélago", "morcego"},
              {37, "dog", "perro", "cão"},
              {38, "puma", "puma", "puma"},
              {48, "penguin", "pingüino", "pinguim"},
              {66, "sea star", "estrella de mar", "estrela-do-mar"},
              {67, "seahorse", "caballito de mar", "cavalo-marinho"},
              {71, "koala", "koala", "coala"}};
  for (auto r : rows) {
    EXPECT_EQ(animals[r.index].at("en"), r.en);
    EXPECT_EQ(animals[r.index].at("es"), r.es);
    EXPECT_EQ(animals[r.index].at("pt"), r.pt);
  }

  // The cards compile the same table in, and every animal has its picture and,
  // where it has one, its sound.
  Game2_Animals cards;
  const char* langs[3] = {"en", "es", "pt"};
  for (size_t i = 0; i < 72; ++i) {
    // Rows 0, 1 and 2 of the name table are English, Spanish and Portuguese, one less than the
    // IDIOMA numbers 1, 2 and 3.
    for (size_t l = 0; l < 3; ++l) EXPECT_EQ(cards._animals_names[l][i], animals[i].at(langs[l]).get<std::string>());
    EXPECT_EQ(static_cast<bool>(cards._animals_with_sound[i]), animals[i].at("sound").get<bool>());
    std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
    EXPECT_FALSE(pw::findResource("images/animals/" + nn, {".svg"}).empty()) << nn;
    // Tested in both directions: a flag without its sound file fails, and so does a sound file for
    // an animal whose flag is off.
    EXPECT_EQ(pw::findResource("sounds/animals/" + nn, {".ogg"}).empty(), !animals[i].at("sound").get<bool>()) << nn;
  }
}

}  // namespace
