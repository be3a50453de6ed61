/*
 * Reads the three-language word list from JSON, refuses it whole at the first fault, and turns
 * words into the keys and picture names the games use. load checks the letter table before the
 * words, because the key form of each word is then looked up in it, and it builds a local list
 * that replaces the caller's only at the end. codePoints and encode convert between UTF-8 and
 * composed code points, so that text is checked one number per character. elementLine scans the
 * raw text again to give a message its line. shared runs load once and keeps its outcome for later
 * callers.
 */
#include "WordList.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "pollywick/json_file.h"
#include "pollywick/paths.h"

namespace {

using json = nlohmann::json;

// The file's keys and a word's; each value is checked where it is read.
constexpr pw::KeyRule kFileKeys[] = {
    {"letters", pw::ValueKind::Value, {}, "the letter table"},
    {"words", pw::ValueKind::Value, {}, "the words, a column each"},
};
// These keys are the ones in kLanguageRows, and load checks an entry against both lists, so the
// two change together, along with kLanguages.
constexpr pw::KeyRule kEntryKeys[] = {
    {"en", pw::ValueKind::Value, {}, "English"},
    {"es", pw::ValueKind::Value, {}, "Spanish"},
    {"pt", pw::ValueKind::Value, {}, "Portuguese"},
};

// Code points of a UTF-8 string in composed form; false on invalid UTF-8 or NUL.
bool codePoints(const std::string& s, std::vector<int32_t>& out) {
  out.clear();
  if (s.find('\0') != std::string::npos) return false;  // the C library would cut it there
  // utf8proc_NFC returns a malloc'ed, NUL-terminated buffer, hence the free deleter, or null on
  // failure. Composing turns an e followed by a combining acute (U+0065 U+0301) into the single
  // U+00E9, so both spellings of a word count and compare the same.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> nfc(
      utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(s.c_str())), &std::free);
  if (!nfc) return false;
  const utf8proc_uint8_t* p = nfc.get();
  utf8proc_ssize_t left =
      static_cast<utf8proc_ssize_t>(std::char_traits<char>::length(reinterpret_cast<const char*>(p)));
  // n is the byte length of one character: é moves p by 2 bytes and adds one element, 0xE9. An
  // empty string gives an empty list and true; after a false, out may hold part of the text.
  while (left > 0) {
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    if (n <= 0) return false;
    out.push_back(c);
    p += n;
    left -= n;
  }
  return true;
}

// Turns code points back into UTF-8, 1 to 4 bytes each: 0xD1 becomes the two bytes 0xC3 0x91. buf
// has no terminator, so append needs the length n.
std::string encode(const std::vector<int32_t>& cps) {
  std::string s;
  for (int32_t c : cps) {
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t n = utf8proc_encode_char(c, buf);
    s.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
  return s;
}

// Accented capitals, the one-character keys that stand for them, and the
// name of the phrase that says each ("letter_" and this).
constexpr struct {
  int32_t capital;
  // Lower-case keys are free for accents because plain letters are stored as capitals: 'A' is A
  // itself, 'a' stands for Â. Keys must differ between rows, since letterPhrase takes the first
  // match.
  char key;
  const char* spoken;
} kAccentKeys[] = {{0xD1, '1', "n_tilde"},      {0xC1, '2', "a_acute"},      {0xC9, '3', "e_acute"},
                   {0xCD, '4', "i_acute"},      {0xD3, '5', "o_acute"},      {0xDA, '6', "u_acute"},
                   {0xC3, '8', "a_tilde"},      {0xC2, 'a', "a_circumflex"}, {0xC7, 'c', "c_cedilla"},
                   {0xCA, 'e', "e_circumflex"}, {0xD5, 'o', "o_tilde"},      {0xD4, '0', "o_circumflex"}};

struct Language {
  const char* key;
  const char* name;
  // Lower case, as load checks words before they are turned into capitals. A letter added here
  // also needs a row in kAccentKeys; without one its words get an empty key, which the letter
  // table check in load lets through.
  const char* extra;  // letters besides a..z, UTF-8
};
// The row order is the first index of display_ and keys_, IDIOMA - 1, so changing it would serve
// one language's words under another's number.
constexpr Language kLanguageRows[] = {
    {"en", "English", ""}, {"es", "Spanish", "ñáéíóú"}, {"pt", "Portuguese", "ãâçêõôáéíóú"}};

// Line of byte offset `pos` in `text`, 1-based.
int lineAt(const std::string& text, size_t pos) {
  pos = std::min(pos, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// Line where element `index` of the top-level array `key` begins (index -1:
// the key itself); 0 if the text does not show it. The parsed tree keeps no
// positions, so this scans the text.
int elementLine(const std::string& text, const std::string& key, int index) {
  // Depth 1 is inside the top-level object, depth 2 directly inside one of its arrays or objects.
  // In {"words": [{"en": ...}]} the colon at depth 1 sets keyFound, the '[' sets target, and the
  // '{' after it is element 0. The scan checks no syntax; load calls it after the text has parsed.
  int depth = 0, count = -1;
  bool keyFound = false, target = false, expectElement = false;
  std::string lastString;
  size_t lastStringAt = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // Tested before the character itself is handled, while depth is still 2 for an element that
    // opens with '{'. The ']' test keeps an empty array from counting as one element.
    if (target && depth == 2 && expectElement && c != ']') {
      expectElement = false;
      if (++count == index) return lineAt(text, i);
    }
    if (c == '"') {
      size_t start = i;
      // Skips the string whole, so that brackets, commas and colons in it are not taken for
      // structure; an escaped quote does not end it.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      lastString = text.substr(start + 1, i - start - 1);
      lastStringAt = start;
    } else if (c == ':') {
      if (depth == 1) keyFound = lastString == key;
      if (keyFound && index < 0) return lineAt(text, lastStringAt);
    } else if (c == '[' || c == '{') {
      ++depth;
      // depth has just been raised, so 2 means an array that is itself the key's value.
      if (depth == 2 && c == '[' && keyFound) target = expectElement = true;
    } else if (c == ']' || c == '}') {
      if (target && depth == 2) return 0;
      --depth;
    } else if (c == ',') {
      // The value has ended; without this a later array could be taken for the key's.
      if (depth == 1) keyFound = false;
      if (target && depth == 2) expectElement = true;
    }
  }
  return 0;
}

std::string where(const std::string& path, int line) { return line > 0 ? path + ":" + std::to_string(line) : path; }

}  // namespace

// digits is a minimum width: with 3, 7 becomes "007" and 1234 stays whole. n must not be negative,
// as the zeros would go before the minus sign.
static std::string numbered(const char* folder, int digits, int n) {
  std::string s = std::to_string(n);
  if (s.size() < static_cast<size_t>(digits)) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return std::string(folder) + "/" + s;
}

std::string wordPicture(int word) { return numbered("words", 3, word); }
std::string letterPicture(int position) { return numbered("letters", 2, position); }

std::string upperCaseWord(const std::string& utf8) {
  std::vector<int32_t> cps;
  if (!codePoints(utf8, cps)) return "";
  for (int32_t& c : cps) c = utf8proc_toupper(c);
  return encode(cps);
}

// Each character gives exactly one key byte, so byte k of the key belongs to character k of the
// word: "niño" gives "NI1O". A digit in the input has no key, so the result cannot be fed back in.
// Invalid UTF-8 also gives an empty string.
std::string letterKeyForm(const std::string& utf8) {
  std::vector<int32_t> cps;
  if (!codePoints(utf8, cps)) return "";
  std::string out;
  for (int32_t c : cps) {
    // Upper-casing first lets one table row serve both cases: ñ (0xF1) becomes 0xD1 and then '1'.
    c = utf8proc_toupper(c);
    if ((c >= 'A' && c <= 'Z') || c == '-' || c == ' ') {
      out += static_cast<char>(c);
      continue;
    }
    auto* k = std::find_if(std::begin(kAccentKeys), std::end(kAccentKeys), [c](auto& a) { return a.capital == c; });
    if (k == std::end(kAccentKeys)) return "";
    out += k->key;
  }
  return out;
}

std::string letterPhrase(char key) {
  // Case matters: 'A' gives "letter_a", while 'a' falls through to the table and gives
  // "letter_a_circumflex".
  if (key >= 'A' && key <= 'Z') return std::string("letter_") + static_cast<char>(key - 'A' + 'a');
  for (const auto& a : kAccentKeys)
    if (a.key == key) return std::string("letter_") + a.spoken;
  return "";
}

bool WordList::load(const std::string& path, WordList& out, std::string& error) {
  json doc;
  std::string text;
  if (!pw::readJsonFile(path, doc, text, error)) return false;
  if (doc.is_object() && !pw::checkJsonObject(path, text, doc, "", kFileKeys, error)) return false;
  if (!doc.is_object()) {
    error = path + ": expected an object with \"words\" and \"letters\"";
    return false;
  }

  WordList list;
  // contains comes first because operator[] on a non-const json object would insert a null under a
  // missing key.
  const json* letters = doc.contains("letters") ? &doc["letters"] : nullptr;
  if (!letters || !letters->is_array()) {
    error = where(path, elementLine(text, "letters", -1)) + ": \"letters\" must be an array of " +
            std::to_string(kLetters) + " character codes";
    return false;
  }
  if (letters->size() != kLetters) {
    error = where(path, elementLine(text, "letters", -1)) + ": \"letters\" holds " + std::to_string(letters->size()) +
            " codes; " + std::to_string(kLetters) + " expected";
    return false;
  }
  for (size_t i = 0; i < letters->size(); ++i) {
    const json& v = (*letters)[i];
    int line = elementLine(text, "letters", static_cast<int>(i));
    // The type test must stand first, since get<int> throws on a string. The range lets each code
    // fit in one char of a key.
    if (!v.is_number_integer() || v.get<int>() < 32 || v.get<int>() > 126) {
      error = where(path, line) + ": letter " + std::to_string(i) + " is not a printable ASCII character code";
      return false;
    }
    int code = v.get<int>();
    // Places 0 to 25 are fixed: place 2 must hold 67, 'C'. Later places may hold other codes in
    // any order.
    if (i < kPlainLetters && code != 'A' + static_cast<int>(i)) {
      error = where(path, line) + ": letter " + std::to_string(i) + " must be " +
              std::string(1, static_cast<char>('A' + i)) + ": the table starts with A..Z";
      return false;
    }
    // A key's place is also its picture's number, so a code may have only one place.
    if (std::find(list.letters_.begin(), list.letters_.end(), code) != list.letters_.end()) {
      error = where(path, line) + ": letter " + std::to_string(i) + " repeats the key '" +
              std::string(1, static_cast<char>(code)) + "'";
      return false;
    }
    list.letters_.push_back(code);
  }

  const json* words = doc.contains("words") ? &doc["words"] : nullptr;
  if (!words || !words->is_array()) {
    error = where(path, elementLine(text, "words", -1)) + ": \"words\" must be an array of " + std::to_string(kWords) +
            " entries";
    return false;
  }
  list.display_.assign(kLanguages, {});
  list.keys_.assign(kLanguages, {});
  std::vector<int32_t> cps;
  for (size_t col = 0; col < words->size(); ++col) {
    const json& entry = (*words)[col];
    // The line is looked up only for a message.
    auto at = [&] {
      return where(path, elementLine(text, "words", static_cast<int>(col))) + ": word " + std::to_string(col);
    };
    if (!entry.is_object()) {
      error = at() + ": expected an object with \"en\", \"es\" and \"pt\"";
      return false;
    }
    if (!pw::checkJsonObject(path, text, entry, "/words/" + std::to_string(col), kEntryKeys, error)) return false;
    for (int row = 0; row < kLanguages; ++row) {
      const Language& lang = kLanguageRows[row];
      if (!entry.contains(lang.key) || !entry[lang.key].is_string()) {
        error = at() + ": the " + lang.name + " word \"" + lang.key + "\" is missing or not a string";
        return false;
      }
      const std::string raw = entry[lang.key].get<std::string>();
      if (!codePoints(raw, cps)) {
        error = at() + ": the " + lang.name + " word is not valid UTF-8 text";
        return false;
      }
      // Rebuilt from the code points, so the table holds the composed form even where the file has
      // combining marks.
      const std::string word = encode(cps);
      // Counts characters, not bytes: "avião" is 5 in 6 bytes. A hyphen or space counts too, and
      // an empty word is refused here.
      if (cps.size() < 2 || cps.size() > 12) {
        error = at() + ": the " + lang.name + " word \"" + word + "\" has " + std::to_string(cps.size()) +
                " characters; 2 to 12 expected";
        return false;
      }
      std::vector<int32_t> allowed;
      codePoints(lang.extra, allowed);
      for (size_t k = 0; k < cps.size(); ++k) {
        const int32_t c = cps[k];
        if ((c >= 'a' && c <= 'z') || std::find(allowed.begin(), allowed.end(), c) != allowed.end()) continue;
        // Two words written as one ("t-shirt", "ice cream"): a hyphen or a
        // space between two letters, never at an end or doubled.
        if (c == '-' || c == ' ') {
          // k > 0 is tested before cps[k - 1] is read. "a--b" already fails at its first hyphen,
          // whose right neighbour is no letter.
          if (k > 0 && k + 1 < cps.size() && cps[k - 1] != '-' && cps[k - 1] != ' ' && cps[k + 1] != '-' &&
              cps[k + 1] != ' ')
            continue;
          error = at() + ": the " + lang.name + " word \"" + word + "\" has a \"" + encode({c}) +
                  "\" that is not between two letters";
          return false;
        }
        error = at() + ": the " + lang.name + " word \"" + word + "\" holds \"" + encode({c}) + "\", which " +
                lang.name + " words may not use";
        return false;
      }
      // A hyphen or a space stays in the key, so a word with one needs code 45 or 32 in the letter
      // table as well.
      std::string key = letterKeyForm(word);
      for (char k : key)
        if (std::find(list.letters_.begin(), list.letters_.end(), static_cast<unsigned char>(k)) ==
            list.letters_.end()) {
          error = at() + ": the " + lang.name + " word \"" + word + "\" needs the letter key '" + std::string(1, k) +
                  "', which \"letters\" lacks";
          return false;
        }
      // Both tables grow in the same step, so [row][col] means the same word in each.
      list.display_[static_cast<size_t>(row)].push_back(word);
      list.keys_[static_cast<size_t>(row)].push_back(key);
    }
  }
  if (words->size() != kWords) {
    error = where(path, elementLine(text, "words", -1)) + ": \"words\" holds " + std::to_string(words->size()) +
            " entries; " + std::to_string(kWords) + " expected";
    return false;
  }
  // out changes only here; every earlier return leaves the caller's list as it was.
  out = std::move(list);
  return true;
}

const WordList* WordList::shared(std::string* error) {
  static std::string message;
  // A function-local static is set up once, even with several threads calling. A failure is kept
  // as well: a file put right later is not read until the next run. The static owns the list, so
  // callers must not delete the pointer.
  static const std::unique_ptr<WordList> list = [] {
    auto l = std::make_unique<WordList>();
    std::string path = pw::findResource("words/words", {".json"});
    if (path.empty()) {
      message = "words/words.json: not found in " + pw::resourceRoots();
      return std::unique_ptr<WordList>();
    }
    if (!load(path, *l, message)) return std::unique_ptr<WordList>();
    return l;
  }();
  if (!list && error) *error = message;
  return list.get();
}
