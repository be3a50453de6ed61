/*
 * Reads JSON files strictly and reports a problem with the file and line it is on. readJsonFile
 * loads the text and passes it to parseJsonStrict, which also refuses repeated keys;
 * checkJsonObject then tests one object against a table of KeyRule entries. The parsed value
 * carries no line numbers, so walk goes over the raw text again and mapJsonLines records the line
 * of each JSON pointer. The lines are right only while the text is the one the value was parsed
 * from.
 */
#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/platform/files.h"
#include "engine/platform/json_lines.h"
#include "pollywick/json_file.h"

namespace pw {

using nlohmann::json;

// Escapes in one pass, so the "~" of a fresh "~1" is not escaped again: "a/b~c" becomes "a~1b~0c".
// A "/" in a pointer is then always a separator, which lineIn relies on when it cuts at the last
// one.
std::string escapeJsonPointer(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

namespace {

// One walk over the text, the tokens only: each object key with its line and
// the pointer of its object, each array element with its line. Strings are
// decoded only when the visitor wants pointers.
template <class OnKey, class OnElement>
void walk(const std::string& t, bool pointers, OnKey&& onKey, OnElement&& onElement) {
  // An open object or array: base is its own pointer, and index the position of the current
  // element, used for arrays only.
  struct Frame {
    bool array;
    int index;
    std::string base;
  };
  std::vector<Frame> stack;
  std::string member;  // pointer of the value after the last key
  // Tells a string that is a key from one that is a value; set after "{" and after a comma
  // directly inside an object.
  bool expectKey = false;
  int line = 1;
  // Called where a value starts, before any frame of its own is pushed, so the top of the stack is
  // still its parent. A member was already reported with its key and just gets its pointer back;
  // an array element is reported here. At the top level member is still empty, which is the root's
  // pointer.
  auto begin = [&]() -> std::string {
    if (stack.empty() || !stack.back().array) return member;
    if (!pointers) {
      onElement(std::string(), line);
      return {};
    }
    std::string p = stack.back().base + "/" + std::to_string(stack.back().index);
    onElement(p, line);
    return p;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    switch (c) {
      case '\n': ++line; break;
      case ' ':
      case '\t':
      case '\r':
      case ':': break;
      case ',':
        if (!stack.empty()) {
          if (stack.back().array)
            ++stack.back().index;
          else
            expectKey = true;
        }
        break;
      case '}':
      case ']':
        if (!stack.empty()) stack.pop_back();
        // An empty object leaves this set, and in [{}, "a"] the comma belongs to an array and
        // would not clear it, so "a" would be taken for a key.
        expectKey = false;
        break;
      case '{':
        stack.push_back({false, 0, begin()});
        expectKey = true;
        break;
      case '[': stack.push_back({true, 0, begin()}); break;
      case '"': {
        // A string may span lines in broken text, so its line is noted before the scan moves on.
        int at = line;
        std::string s;
        size_t j = i + 1;
        for (; j < t.size() && t[j] != '"'; ++j) {
          // The character after a backslash is consumed here, so an escaped quote does not end the
          // string.
          if (t[j] == '\\' && j + 1 < t.size()) {
            char e = t[++j];
            if (pointers) s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
          } else {
            if (t[j] == '\n') ++line;
            if (pointers) s += t[j];
          }
        }
        // Stops on the closing quote, which the outer loop then steps over; brackets and commas
        // inside the string are never seen as structure.
        i = j;
        if (expectKey && !stack.empty()) {
          // Kept after the key is reported, because begin needs it when the value itself starts.
          // Without pointers it stays empty, as does the key handed to the visitor.
          if (pointers) member = stack.back().base + "/" + escapeJsonPointer(s);
          onKey(stack.back().base, s, member, at);
          expectKey = false;
        } else {
          begin();
        }
        break;
      }
      default:  // a number, true, false or null
        // The scan below stops on the last character of the literal, so the main loop still
        // handles the delimiter, which may be a newline that has to be counted.
        begin();
        while (i + 1 < t.size() && std::string_view(",}] \t\r\n").find(t[i + 1]) == std::string_view::npos) ++i;
    }
  }
}

// Counts the keys of the whole tree, to set against the keys walk meets: {"a": {"b": 1, "c": 2}}
// gives 1 + 2 = 3. Array elements add only the keys inside them.
size_t members(const json& j) {
  size_t n = 0;
  if (j.is_object()) n += j.size();
  if (j.is_structured())
    for (const json& c : j) n += members(c);
  return n;
}

// Lines count from 1 and only newlines before pos matter, so a newline belongs to the line it
// ends. A pos past the end gives the last line.
int lineAt(const std::string& text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// Edits from a to b, ignoring case; two neighbours swapped count as one
// ("tp" is one from "pt").
size_t distance(std::string_view a, std::string_view b) {
  auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  const size_t w = b.size() + 1;
  // Row i, column j holds the cost of turning the first i characters of a into the first j of b,
  // with the rows laid end to end, w cells each. The first row and column are pure insertions and
  // deletions.
  std::vector<size_t> d((a.size() + 1) * w);
  for (size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t& here = d[i * w + j];
      here = std::min(
          {d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      // For "tp" and "pt" the plain steps give 2; at i = 2, j = 2 the crossed letters match, so
      // the cost is that of the empty prefixes plus one, 1.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        here = std::min(here, d[(i - 2) * w + j - 2] + 1);
    }
  return d[a.size() * w + b.size()];
}

bool isNumber(const json& j) { return j.is_number(); }

}  // namespace

// {"a": [1, 2]} gives entries for "", "/a", "/a/0" and "/a/1". emplace never overwrites, so a
// pointer met twice keeps its first line, and so do entries already in out.
void mapJsonLines(const std::string& text, std::unordered_map<std::string, int>& out) {
  out.emplace("", 1);
  walk(
      text, true, [&](const std::string&, const std::string&, const std::string& p, int line) { out.emplace(p, line); },
      [&](const std::string& p, int line) { out.emplace(p, line); });
}

// Walks the whole text on each call; for several questions about one text, build the map once and
// use lineIn.
int jsonLine(const std::string& text, std::string_view pointer) {
  std::unordered_map<std::string, int> lines;
  mapJsonLines(text, lines);
  return lineIn(lines, pointer);
}

// Drops one segment at a time: "/a/b/3" is tried, then "/a/b", "/a" and "". A pointer to something
// absent, such as a missing key, therefore lands on the value that should hold it. 1 is returned
// when even the root has no entry.
int lineIn(const std::unordered_map<std::string, int>& lines, std::string_view pointer) {
  std::string p(pointer);
  for (;;) {
    auto it = lines.find(p);
    if (it != lines.end()) return it->second;
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return 1;
    p.resize(slash);
  }
}

// On a syntax error out keeps its old value, but on a repeated key it already holds the parsed
// one, so callers must go by the result.
bool parseJsonStrict(const std::string& file, const std::string& text, json& out, std::string& error) {
  try {
    out = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1 and lineAt takes an offset from 0, hence the step back.
    error = file + ":" + std::to_string(lineAt(text, e.byte > 0 ? e.byte - 1 : 0)) + ": not valid JSON: " + e.what();
    return false;
  }
  // The parser keeps the last of a repeated key: count what was written
  // against what was kept, and only when they differ look for it.
  size_t written = 0;
  walk(
      text, false, [&](const std::string&, const std::string&, const std::string&, int) { ++written; },
      [](const std::string&, int) {});
  // {"a": 1, "a": 2} has 2 keys written and 1 kept. The usual file ends here, without the cost of
  // building pointers.
  if (written == members(out)) return true;
  std::unordered_map<std::string, int> seen;
  std::string twice;
  int line = 0, first = 0;
  walk(
      text, true,
      [&](const std::string&, const std::string& key, const std::string& p, int at) {
        // Lines start at 1, so a nonzero line means a repeat was already found, and the first one
        // is what gets reported. Pointers keep the same key in two objects apart, as "/0/a" and
        // "/1/a".
        if (line) return;
        auto [it, fresh] = seen.emplace(p, at);
        if (!fresh) {
          twice = key;
          line = at;
          first = it->second;
        }
      },
      [](const std::string&, int) {});
  error = file + ":" + std::to_string(line) + ": key \"" + twice + "\" is written twice in one object (first on line " +
          std::to_string(first) + ")";
  return false;
}

// No default case, so a compiler can warn when a new kind has no text here.
std::string_view kindName(ValueKind k) {
  switch (k) {
    case ValueKind::Flag: return "true or false";
    case ValueKind::Number: return "a number";
    case ValueKind::Integer: return "a whole number";
    case ValueKind::String: return "a string";
    case ValueKind::Vec2: return "[x, y]";
    case ValueKind::Vec2OrNumber: return "[x, y] or a number";
    case ValueKind::Vec3: return "[x, y] or [x, y, z]";
    case ValueKind::Color: return "a colour";
    case ValueKind::OneOf: return "a name";
    case ValueKind::Object: return "an object";
    case ValueKind::List: return "a list";
    case ValueKind::Value: return "a value";
  }
  return "a value";
}

// Leaves out untouched on failure. Array components are taken as they are, with no range check; a
// missing alpha means opaque.
bool parseColor(const json& j, Color& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return false;
    // Needed before the stream reads the digits: hex extraction stops quietly at a bad character,
    // so "#12345G" would otherwise pass as a shorter number.
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    unsigned v = 0;
    std::istringstream in(s.substr(1));
    in >> std::hex >> v;
    if (in.fail()) return false;
    // Moves six digits into the eight-digit layout: ff8000 becomes ff8000ff, so one unpacking
    // serves both forms.
    if (s.size() == 7) v = (v << 8) | 0xff;
    out = {((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f};
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    if (!std::all_of(j.begin(), j.end(), isNumber)) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
    return true;
  }
  return false;
}

// An empty result means the value fits. The text has no file or line; checkJsonObject puts them in
// front.
std::string kindError(const json& v, const KeyRule& rule) {
  const std::string k = "\"" + std::string(rule.key) + "\"";
  auto pair = [](const json& a, size_t lo, size_t hi) {
    return a.is_array() && a.size() >= lo && a.size() <= hi && std::all_of(a.begin(), a.end(), isNumber);
  };
  switch (rule.kind) {
    case ValueKind::Flag: return v.is_boolean() ? "" : k + " needs true or false";
    case ValueKind::Number: return v.is_number() ? "" : k + " needs a number";
    // Goes by how the number was written: 3 passes, 3.0 is parsed as floating point and does not.
    case ValueKind::Integer: return v.is_number_integer() ? "" : k + " needs a whole number";
    case ValueKind::String: return v.is_string() ? "" : k + " needs a string";
    case ValueKind::Vec2: return pair(v, 2, 2) ? "" : k + " needs [x, y]";
    case ValueKind::Vec2OrNumber: return v.is_number() || pair(v, 2, 2) ? "" : k + " needs [x, y] or a number";
    case ValueKind::Vec3: return pair(v, 2, 3) ? "" : k + " needs [x, y] or [x, y, z]";
    case ValueKind::Color: {
      Color c;
      return parseColor(v, c) ? "" : "bad colour " + v.dump() + ": \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
    }
    case ValueKind::OneOf: {
      if (v.is_string()) {
        std::string_view s = v.get_ref<const std::string&>(), names = rule.values;
        // rule.values is one string with ", " between names. With "red, blue" the first turn
        // compares "red", the second the rest, "blue", and then names is empty. Whole names are
        // compared, so "re" does not match.
        while (!names.empty()) {
          size_t comma = names.find(", ");
          if (names.substr(0, comma) == s) return "";
          names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
        }
      }
      return k + " is one of " + std::string(rule.values) + ", not " + v.dump();
    }
    case ValueKind::Object: return v.is_object() ? "" : k + " needs an object";
    case ValueKind::List: return v.is_array() ? "" : k + " needs a list";
    case ValueKind::Value: return "";
  }
  return "";
}

// The result points into the table, so it must not outlive it.
const KeyRule* findKey(std::span<const KeyRule> table, std::string_view key) {
  for (const KeyRule& s : table)
    if (s.key == key) return &s;
  return nullptr;
}

std::string_view nearestKey(std::span<const KeyRule> table, std::string_view key) {
  std::string_view nearest;
  // One more than the largest distance accepted, so a suggestion is at most two edits away; on a
  // tie the earlier entry in the table stays.
  size_t best = 3;
  for (const KeyRule& s : table)
    if (size_t n = distance(key, s.key); n < best) {
      best = n;
      nearest = s.key;
    }
  return nearest;
}

// "colr" against a table with "color" is one edit off and gets the suggestion; with nothing near,
// all known keys are listed, and an empty table adds no hint.
std::string unknownKeyMessage(std::span<const KeyRule> table, std::string_view key) {
  std::string hint;
  if (std::string_view nearest = nearestKey(table, key); !nearest.empty()) {
    hint = " (did you mean \"" + std::string(nearest) + "\"?)";
  } else {
    for (const KeyRule& s : table) hint += (hint.empty() ? " (known: " : ", ") + std::string(s.key);
    if (!hint.empty()) hint += ")";
  }
  return "unknown key \"" + std::string(key) + "\"" + hint;
}

// Stops at the first problem, in the object's own key order, which is sorted and not that of the
// file. Missing keys are not reported, and nested objects are checked only for being objects.
// pointer must already be escaped; keys are escaped here.
bool checkJsonObject(const std::string& file, const std::string& text, const json& object, std::string_view pointer,
                     std::span<const KeyRule> table, std::string& error) {
  auto at = [&](const std::string& key) {
    return file + ":" + std::to_string(jsonLine(text, std::string(pointer) + "/" + escapeJsonPointer(key))) + ": ";
  };
  if (!object.is_object()) {
    error = file + ":" + std::to_string(jsonLine(text, pointer)) + ": expected an object";
    return false;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    const KeyRule* rule = findKey(table, it.key());
    if (!rule) {
      error = at(it.key()) + unknownKeyMessage(table, it.key());
      return false;
    }
    if (std::string why = kindError(*it, *rule); !why.empty()) {
      error = at(it.key()) + why;
      return false;
    }
  }
  return true;
}

// Hands the text back as well, since checkJsonObject needs it to find lines.
bool readJsonFile(const std::string& path, json& out, std::string& text, std::string& error) {
  // Our data files are a few hundred kilobytes at most.
  constexpr size_t kMaxBytes = 16u << 20;
  std::string why;
  if (!readRegularFile(path, kMaxBytes, text, why)) {
    error = path + ": cannot be read (" + why + ")";
    return false;
  }
  return parseJsonStrict(path, text, out, error);
}

}  // namespace pw
