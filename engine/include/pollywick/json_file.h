// JSON data files read strictly, scenes and the app's own alike: malformed
// text or a key written twice in one object is refused with the file and the
// line; an object's keys are checked against a table of what each may hold,
// so a misspelt key gets the nearest known one.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pollywick/math.h"

namespace pw {

// What a key may hold.
enum class ValueKind {
  Flag,          // true or false
  Number,        // any number
  Integer,       // a whole number
  String,        // text
  Vec2,          // [x, y]
  Vec2OrNumber,  // [x, y], or one number for both
  Vec3,          // [x, y] or [x, y, z]
  Color,         // "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]
  OneOf,         // one of the names in `values`
  Object,        // an object, read by its own table
  List,          // a list
  Value,         // anything: its reader says what it takes
};

// One key of a table: its name, what it holds, the names it may take (for
// OneOf, comma-separated), and one line for the reference.
struct KeyRule {
  std::string_view key;
  ValueKind kind;
  std::string_view values;
  std::string_view doc;
};

// "a number", "[x, y]", ...: for messages and the reference.
std::string_view kindName(ValueKind k);

// Why v cannot be the value of rule's key; empty when it can.
std::string kindError(const nlohmann::json& v, const KeyRule& rule);

// The rule of key in the table, or null.
const KeyRule* findKey(std::span<const KeyRule> table, std::string_view key);

// The nearest of the table's keys to a misspelt one (two edits at most,
// ignoring case), or empty.
std::string_view nearestKey(std::span<const KeyRule> table, std::string_view key);

// "unknown key "X" (did you mean "Y"?)", or the known keys when none is near.
std::string unknownKeyMessage(std::span<const KeyRule> table, std::string_view key);

bool parseColor(const nlohmann::json& j, Color& out);

// Parses text as JSON. On failure false, and error is "file:line: what": the
// text is malformed, or an object has the same key twice (the second is named).
bool parseJsonStrict(const std::string& file, const std::string& text, nlohmann::json& out, std::string& error);

// The line of the key or array element at a JSON pointer such as
// "/objects/3/image", else of its nearest enclosing value.
int jsonLine(const std::string& text, std::string_view pointer);

// Checks an object's own keys against its table, in the file's order: an
// unknown key, or a value of the wrong kind. On failure false, and error is
// "file:line: what". Nested objects are the caller's.
bool checkJsonObject(const std::string& file, const std::string& text, const nlohmann::json& object,
                     std::string_view pointer, std::span<const KeyRule> table, std::string& error);

// Reads a whole data file: its size bounded, parsed strictly.
bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& text, std::string& error);

std::string escapeJsonPointer(std::string_view key);

}  // namespace pw
