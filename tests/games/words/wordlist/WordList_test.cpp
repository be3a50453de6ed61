// The word list of the word games: the shipped file's words, their letter-key
// form, the columns the games rely on, and how a broken file is reported.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "games/words/wordlist/WordList.h"

namespace {

// One picture's word in the three languages. The column is the zero-based index shared by all rows
// of the list: en is compared with row 0, es with row 1 and pt with row 2.
struct Column {
  int column;
  const char *en, *es, *pt;
};

// The whole English row in order. A word's position here is its column, so "brain" has to stay the
// 102nd entry to match column 101 below; a word inserted or moved shifts everything after it.
const char* const kEnglish[] = {
    "car",         "house",        "sun",       "plane",      "moon",      "burger",     "pizza",    "carrot",
    "cherries",    "lemon",        "egg",       "pear",       "pineapple", "banana",     "apple",    "pumpkin",
    "grape",       "flower",       "cloud",     "key",        "backpack",  "blackboard", "books",    "pencil",
    "notebook",    "pencil case",  "rubber",    "ruler",      "sharpener", "chair",      "table",    "train",
    "submarine",   "bus",          "balloon",   "helicopter", "motorbike", "tractor",    "boat",     "bike",
    "skates",      "ambulance",    "truck",     "taxi",       "spoon",     "fork",       "knife",    "plate",
    "glass",       "bottle",       "pool",      "swimsuit",   "flip-flop", "towel",      "parasol",  "bucket",
    "spade",       "fins",         "ice cream", "coconut",    "palm",      "cap",        "float",    "ball",
    "police",      "firefighter",  "teacher",   "doctor",     "clown",     "cook",       "magician", "footballer",
    "singer",      "photographer", "judge",     "farmer",     "postman",   "mechanic",   "foot",     "hand",
    "finger",      "eye",          "hair",      "leg",        "shoulder",  "mouth",      "lips",     "teeth",
    "ear",         "arm",          "elbow",     "ankle",      "wrist",     "knee",       "head",     "nose",
    "tongue",      "nail",         "heart",     "lungs",      "liver",     "brain",      "dog",      "cat",
    "duck",        "elephant",     "giraffe",   "crocodile",  "koala",     "dolphin",    "umbrella", "scarf",
    "hat",         "shirt",        "socks",     "shoes",      "dress",     "trousers",   "blouse",   "tracksuit",
    "skirt",       "tie",          "jersey",    "jeans",      "jacket",    "trainers",   "t-shirt",  "vest",
    "gloves",      "glasses",      "triangle",  "circle",     "square",    "star",       "baby",     "grandfather",
    "grandmother",
};
// Columns at which the Spanish and Portuguese rows are compared word for word. Each entry carries
// its own column number, so the order of the entries here does not matter, but the numbers must
// agree with the positions in kEnglish.
const Column kTelling[] = {
    {0, "car", "coche", "carro"},
    {3, "plane", "avión", "avião"},
    {5, "burger", "hamburguesa", "hambúrguer"},
    {6, "pizza", "pizza", "pizza"},
    {9, "lemon", "limón", "limão"},
    {12, "pineapple", "piña", "abacaxi"},
    {13, "banana", "plátano", "banana"},
    {14, "apple", "manzana", "maçã"},
    {15, "pumpkin", "calabaza", "abóbora"},
    {21, "blackboard", "pizarra", "quadro-negro"},
    {23, "pencil", "lápiz", "lápis"},
    {25, "pencil case", "estuche", "estojo"},
    {30, "table", "mesa", "mesa"},
    {33, "bus", "autobús", "ônibus"},
    {34, "balloon", "globo", "balão"},
    {35, "helicopter", "helicóptero", "helicóptero"},
    {37, "tractor", "tractor", "trator"},
    {41, "ambulance", "ambulancia", "ambulância"},
    {42, "truck", "camión", "caminhão"},
    {43, "taxi", "taxi", "táxi"},
    {50, "pool", "piscina", "piscina"},
    {51, "swimsuit", "bañador", "maiô"},
    {56, "spade", "pala", "pá"},
    {61, "cap", "gorra", "boné"},
    {64, "police", "policía", "polícia"},
    {67, "doctor", "médico", "médico"},
    {68, "clown", "payaso", "palhaço"},
    {70, "magician", "mago", "mágico"},
    {73, "photographer", "fotógrafo", "fotógrafo"},
    {77, "mechanic", "mecánico", "mecânico"},
    {78, "foot", "pie", "pé"},
    {79, "hand", "mano", "mão"},
    {86, "lips", "labios", "lábios"},
    {89, "arm", "brazo", "braço"},
    {92, "wrist", "muñeca", "munheca"},
    {94, "head", "cabeza", "cabeça"},
    {96, "tongue", "lengua", "língua"},
    {97, "nail", "uña", "unha"},
    {98, "heart", "corazón", "coração"},
    {99, "lungs", "pulmones", "pulmões"},
    {100, "liver", "hígado", "fígado"},
    {101, "brain", "cerebro", "cérebro"},
    {102, "dog", "perro", "cão"},
    {109, "dolphin", "delfín", "golfinho"},
    {112, "hat", "sombrero", "chapéu"},
    {113, "shirt", "camisa", "camisa"},
    {117, "trousers", "pantalones", "calças"},
    {119, "tracksuit", "chándal", "agasalho"},
    {122, "jersey", "jersey", "camisola"},
    {123, "jeans", "vaqueros", "jeans"},
    {125, "trainers", "zapatillas", "tênis"},
    {126, "t-shirt", "camiseta", "camiseta"},
    {129, "glasses", "gafas", "óculos"},
    {130, "triangle", "triángulo", "triângulo"},
    {131, "circle", "círculo", "círculo"},
    {134, "baby", "bebé", "bebê"},
    {135, "grandfather", "abuelo", "avô"},
    {136, "grandmother", "abuela", "avó"},
};

// Code points of a UTF-8 word, for counting characters.
std::vector<std::u32string::value_type> chars(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone gives the length of the sequence: below 0x80 one byte, below 0xE0 two,
    // below 0xF0 three, otherwise four. The input must therefore be well-formed UTF-8 with no
    // sequence cut short, since the continuation bytes are read without a check.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t cp = n == 1 ? c : static_cast<char32_t>(c & (0x3F >> (n - 1)));
    // Each continuation byte adds six bits. For "ñ", stored as C3 B1, the lead gives 3, and 3 << 6
    // | 0x31 is 0xF1, the code point of ñ.
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

// Returns the process-wide list. If it can't be loaded, the calling test is marked as failed with
// the loader's message but goes on with an empty list, so a test must check the row count before
// it indexes a fixed row.
const WordList& shipped() {
  std::string error;
  const WordList* list = WordList::shared(&error);
  if (!list) ADD_FAILURE() << error;
  // Static because the function returns a reference, which has to stay valid after the call.
  static WordList empty;
  return list ? *list : empty;
}

TEST(WordList, ShippedFileHasThreeFullRowsInBothForms) {
  const WordList& w = shipped();
  // These two have to be ASSERTs: the loop below indexes three rows, which the empty fallback list
  // doesn't have.
  ASSERT_EQ(w.display().size(), 3u);
  ASSERT_EQ(w.letterKeys().size(), 3u);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(w.display()[static_cast<size_t>(row)].size(), 137u);
    EXPECT_EQ(w.letterKeys()[static_cast<size_t>(row)].size(), 137u);
  }
  // Compares addresses, not contents: a second call must hand out the very same object.
  EXPECT_EQ(WordList::shared(), &w) << "read once, kept for the run";
}

// Each word its own thing: a child must not learn one word for two pictures.
TEST(WordList, EveryEntryIsShortUsesOnlyItsLanguagesLettersAndNamesOneThing) {
  const WordList& w = shipped();
  // What each row may use besides a to z, in the order English, Spanish, Portuguese. Capitals are
  // in none of them, ñ is accepted in Spanish only, and ü nowhere.
  const std::u32string extra[] = {U"- ", U"ñáéíóú- ", U"ãâçêõôáéíóú- "};
  for (size_t row = 0; row < w.display().size(); ++row) {
    // Starts afresh for each row, because languages may share a word: "pizza" is the same in all
    // three. Only a repeat within one language is an error.
    std::set<std::string> seen;
    for (size_t col = 0; col < w.display()[row].size(); ++col) {
      const std::string& word = w.display()[row][col];
      SCOPED_TRACE(word);
      auto cs = chars(word);
      // The limits count characters, not bytes: "pá" takes three bytes but passes as two
      // characters.
      EXPECT_GE(cs.size(), 2u);
      EXPECT_LE(cs.size(), 12u);
      for (char32_t c : cs)
        EXPECT_TRUE((c >= U'a' && c <= U'z') || extra[row].find(c) != std::u32string::npos)
            << "row " << row << " column " << col;
      EXPECT_TRUE(seen.insert(word).second) << "row " << row << " has it twice";
    }
  }
}

TEST(WordList, LetterKeysFollowFromTheDisplayFormAndAreAllInTheTable) {
  const WordList& w = shipped();
  // Non-capital keys allowed per row. Digits and small letters stand for accented capitals, for
  // example 1 for Ñ, 3 for É, 8 for Ã and c for Ç. Spanish needs 1 to 6; Portuguese has no Ñ and
  // adds its own 0, 8, a, c, e and o.
  const std::string keysOf[] = {"- ", "123456- ", "0234568aceo- "};
  // Collected over all three rows, for the check after the loops.
  std::set<char> used;
  for (size_t row = 0; row < w.display().size(); ++row)
    for (size_t col = 0; col < w.display()[row].size(); ++col) {
      const std::string& key = w.letterKeys()[row][col];
      EXPECT_EQ(key, letterKeyForm(w.display()[row][col]));
      // Keys are single bytes, so the byte length of the key form equals the character count of
      // the word: "maçã" is six bytes long, its key form "MAc8" four. The spelling of a word can
      // thus be walked by index.
      EXPECT_EQ(key.size(), chars(w.display()[row][col]).size()) << "one key per letter";
      for (char k : key) {
        used.insert(k);
        EXPECT_TRUE((k >= 'A' && k <= 'Z') || keysOf[row].find(k) != std::string::npos) << key;
        EXPECT_NE(std::find(w.letters().begin(), w.letters().end(), k), w.letters().end()) << key;
      }
    }
  // Both keys still have a place in the letter table, as the next test shows, so the positions
  // after them depend on their staying there.
  EXPECT_FALSE(used.count('7') || used.count('9')) << "keys 7 and 9 belong to no word";
}

// The position in this table is also the number of the letter's picture, so reordering it would
// pair keys with the wrong tiles. A to Z take 0 to 25, '1' to '9' 26 to 34, "aceo" 35 to 38, and
// '0', hyphen and space 39 to 41.
TEST(WordList, LetterTableIsTheFortyTwoKeysInPictureOrder) {
  std::vector<int> expected;
  for (int c = 'A'; c <= 'Z'; ++c) expected.push_back(c);
  for (char c : std::string("123456789aceo0- ")) expected.push_back(c);
  EXPECT_EQ(shipped().letters(), expected);
}

TEST(WordList, ConversionToLetterKeys) {
  struct Case {
    const char *word, *upper, *keys;
  } cases[] = {
      {"cérebro", "CÉREBRO", "C3REBRO"},
      {"avião", "AVIÃO", "AVI8O"},
      {"maçã", "MAÇÃ", "MAc8"},
      {"ônibus", "ÔNIBUS", "0NIBUS"},
      {"piña", "PIÑA", "PI1A"},
      {"lápiz", "LÁPIZ", "L2PIZ"},
      {"autobús", "AUTOBÚS", "AUTOB6S"},
      {"bebê", "BEBÊ", "BEBe"},
      {"maiô", "MAIÔ", "MAI0"},
      {"pulmões", "PULMÕES", "PULMoES"},
      {"círculo", "CÍRCULO", "C4RCULO"},
      {"limón", "LIMÓN", "LIM5N"},
      {"ambulância", "AMBULÂNCIA", "AMBULaNCIA"},
      {"pá", "PÁ", "P2"},
      {"hambúrguer", "HAMBÚRGUER", "HAMB6RGUER"},
      {"t-shirt", "T-SHIRT", "T-SHIRT"},  // hyphen and space stay as they are
      {"ice cream", "ICE CREAM", "ICE CREAM"},
      {"ce\xcc\x81rebro", "CÉREBRO", "C3REBRO"},  // decomposed accent
      {"pingüino", "PINGÜINO", ""},               // Ü has no key
  };
  // Both functions get the word as written, so letterKeyForm must do its own upper-casing. Upper
  // case keeps the accents, while the key form replaces each accented letter by one key. A single
  // letter without a key empties the whole key form, as "pingüino" shows, though its upper case
  // still works.
  for (auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(upperCaseWord(c.word), c.upper);
    EXPECT_EQ(letterKeyForm(c.word), c.keys);
  }
}

TEST(WordList, TheColumnsTheGamesRelyOnHoldVerbatim) {
  const WordList& w = shipped();
  ASSERT_EQ(w.display().size(), 3u);
  std::vector<std::string> english(std::begin(kEnglish), std::end(kEnglish));
  // Guards the table above: a forgotten comma would join two neighbouring words into one and still
  // compile.
  ASSERT_EQ(english.size(), 137u);
  // Compares length, words and order in one go.
  EXPECT_EQ(w.display()[0], english);
  for (const Column& c : kTelling) {
    SCOPED_TRACE(c.column);
    auto col = static_cast<size_t>(c.column);
    EXPECT_EQ(w.display()[0][col], c.en);
    EXPECT_EQ(w.display()[1][col], c.es);
    EXPECT_EQ(w.display()[2][col], c.pt);
  }
  // The matching game shows CÉREBRO; the spelling game takes its second letter from picture 28.
  EXPECT_EQ(upperCaseWord(w.display()[2][101]), "CÉREBRO");
  const std::string& key = w.letterKeys()[2][101];
  // Has to stop the test on a mismatch, because key[1] is read next.
  ASSERT_EQ(key, "C3REBRO");
  // A to Z fill positions 0 to 25, then '1' is 26, '2' is 27 and '3' is 28.
  EXPECT_EQ(std::find(w.letters().begin(), w.letters().end(), key[1]) - w.letters().begin(), 28);
  // Shortest and longest entries.
  EXPECT_EQ(w.letterKeys()[2][56], "P2");
  // Column 78 is "pé", the other two-letter word checked here, and its É becomes 3.
  EXPECT_EQ(w.letterKeys()[2][78], "P3");
  size_t longest = 0;
  // Counted in characters over all three languages, so accents don't lengthen a word. Both
  // "photographer" and "guarda-chuva" reach 12.
  for (auto& row : w.display())
    for (auto& word : row) longest = std::max(longest, chars(word).size());
  EXPECT_EQ(longest, 12u);
  EXPECT_EQ(w.display()[0][73], "photographer");
  EXPECT_EQ(w.display()[2][110], "guarda-chuva");
}

TEST(WordList, BrokenFilesAreReportedWithFileAndLine) {
  // One broken fixture: its file name without folder or extension, the line the error must name,
  // and a piece of text the message must contain.
  struct Case {
    const char* file;
    int line;  // 0: no line to give
    const char* says;
  } cases[] = {
      {"absent", 0, "cannot be read"},
      {"malformed", 4, "not valid JSON"},
      {"not_object", 0, "expected an object"},
      {"no_words", 0, "\"words\" must be an array"},
      {"short_column", 3, "\"words\" holds 3 entries; 137 expected"},
      {"word_too_short", 5, "word 1: the Spanish word \"p\" has 1 characters"},
      {"word_too_long", 6, "word 2: the English word \"swimmingpools\" has 13 characters"},
      {"spanish_umlaut", 5, "\"pingüino\" holds \"ü\""},
      {"portuguese_n_tilde", 6, "\"piña\" holds \"ñ\""},
      {"capital_letter", 4, "\"House\" holds \"H\""},
      {"space_in_word", 5, "\"ice  cream\" has a \" \" that is not between two letters"},
      {"missing_portuguese", 6, "word 2: the Portuguese word \"pt\" is missing"},
      {"number_for_word", 5, "the Spanish word \"es\" is missing or not a string"},
      {"entry_not_object", 5, "word 1: expected an object"},
      {"nul_in_word", 4, "word 0: the Portuguese word is not valid UTF-8 text"},
      {"letters_short", 2, "\"letters\" holds 41 codes; 42 expected"},
      {"letters_not_alphabet", 2, "letter 0 must be A"},
      {"letters_repeat", 2, "letter 39 repeats the key 'A'"},
      {"letters_lack_key", 4, "needs the letter key 'c'"},
      // Read as strictly as a scene: the parser alone would keep the last of the two.
      {"duplicate_key", 6, "key \"es\" is written twice in one object"},
      {"misspelt_key", 6, "unknown key \"tp\" (did you mean \"pt\"?)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(POLLYWICK_TEST_FIXTURES) + "/wordlist/" + c.file + ".json";
    // A new list for each case, so that the emptiness check at the end speaks for this file alone.
    WordList list;
    std::string error;
    EXPECT_FALSE(WordList::load(path, list, error));
    const std::string at = c.line ? path + ":" + std::to_string(c.line) + ":" : path + ":";
    // rfind with position 0 tests for a prefix, so the location has to open the message.
    EXPECT_EQ(error.rfind(at, 0), 0u) << error;
    // Only a part of the text is compared; the wording around it may change freely.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Several fixtures fail only after earlier entries were good, so load must not leave those in
    // the list.
    EXPECT_TRUE(list.display().empty()) << "nothing half-read is handed out";
  }
}

}  // namespace
