// The vocabulary of the word games and the letter table of the spelling game,
// read once from resources/words/words.json.
#pragma once
#include <string>
#include <vector>

class WordList {
 public:
  static constexpr int kLanguages = 3;      // rows: IDIOMA - 1
  static constexpr int kWords = 137;        // columns: word number
  static constexpr int kLetters = 42;       // letter table length
  static constexpr int kPlainLetters = 26;  // A..Z at the head of the table

  // [IDIOMA - 1][word number]
  using Table = std::vector<std::vector<std::string>>;

  // The list of the resource tree, read on first use. On a missing or bad file
  // it returns nullptr and, each time, the same message in `error`.
  static const WordList* shared(std::string* error = nullptr);
  // Reads one file; on any fault returns false with a message naming the file
  // and, where it can, the line.
  static bool load(const std::string& path, WordList& out, std::string& error);

  // Lower case with accents, as the matching game shows it ("cérebro").
  const Table& display() const { return display_; }
  // Capitals with accented ones as letter codes, as the spelling game builds it ("C3REBRO").
  const Table& letterKeys() const { return keys_; }
  // Character codes of the letter keys; a key's position is its picture's index.
  const std::vector<int>& letters() const { return letters_; }

 private:
  Table display_, keys_;
  std::vector<int> letters_;
};

// Pictures, as image picture paths (under images/, no extension): the picture
// of word number i is "words/NNN" (i with three digits), the tile of letter
// table position p is "letters/NN".
std::string wordPicture(int word);
std::string letterPicture(int position);

// Upper case with accents kept: "cérebro" -> "CÉREBRO".
std::string upperCaseWord(const std::string& utf8);
// Upper case, then Ñ Á É Í Ó Ú Ã Â Ç Ê Õ Ô become 1 2 3 4 5 6 8 a c e o 0:
// "avião" -> "AVI8O". A hyphen or a space stays itself ("T-SHIRT"). Empty
// when a character has no letter key.
std::string letterKeyForm(const std::string& utf8);
// The phrase that says a letter key's name ("letter_b", "letter_n_tilde");
// empty for a key that is no letter of the words.
std::string letterPhrase(char key);
// A hyphen or a space in a word: shown as it is, never a letter to find.
inline bool isFixedKey(char key) { return key == '-' || key == ' '; }
