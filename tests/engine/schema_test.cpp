// The scene format's tables and the reader they drive: every key of every
// table is read, with the kind the table gives it, and refused with another;
// the README's reference is the one the tables make; data files outside the
// scenes are read as strictly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene/builder.h"
#include "engine/scene/schema.h"
#include "pollywick/json_file.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "tests/harness.h"

namespace {

using nlohmann::json;

// Writes a full JSON definition for a schema table, sends it through the strict parser and the
// scene builder, then spoils one key at a time and reads the message that comes back. sample()
// supplies an accepted value for a key and wrong() a refused one; place() wraps the table's body
// in an object that can hold it, and build() turns the outcome into text. SchemaProbe gives the
// script table a registered class with a field to set. The other tests compare the generated
// reference with the README and call the strict JSON functions directly.
struct SchemaProbe : pw::Script {
  int n = 0;
};
// Registration is a side effect of initializing this constant. Both names must stay equal to the
// ones sample() returns for script.type and script.fields.
const bool registered = pw::ScriptClass<SchemaProbe>("SchemaProbe").field("n", &SchemaProbe::n);

// A value of the key's kind that its reader takes.
json sample(const pw::schema::Table& t, const pw::KeyRule& k) {
  // Keys for which the kind alone does not give a usable value are picked out by table and key, as
  // in "grid.columns"; the others fall through to the switch on kind.
  const std::string at = std::string(t.name) + "." + std::string(k.key);
  if (at == "object.name") return "O";
  // T is the template that build() writes into the file, so the name resolves.
  if (at == "object.template") return "T";
  if (at == "object.image" || at == "object.text") return "x";
  if (at == "object.children") return json::array({{{"name", "x"}}});
  // Must name the one state that animator.states declares below and that place() declares for a
  // lone state.
  if (at == "animator.default" || at == "state.next") return "s";
  if (at == "animator.states") return {{"s", json::object()}};
  // Nested braces whose elements are pairs led by a string become a JSON object, so this is
  // {"alpha": [[0, 1]]}.
  if (at == "state.tracks") return {{"alpha", {{0, 1}}}};
  if (at == "state.pictures") return json::array({{0, "x"}});
  if (at == "line.points") return json::array({{0, 0}, {1, 1}});
  if (at == "particles.pictures") return json::array({"x"});
  if (at == "particles.colors") return json::array({"#102030"});
  if (at == "grid.columns") return 2;
  if (at == "paint.page") return {100, 100};
  if (at == "button.onClick" || at == "button.onDown" || at == "button.onUp") return {{"method", "m"}};
  if (at == "binding.arg") return 1;
  if (at == "script.type") return "SchemaProbe";
  if (at == "script.fields") return {{"n", 1}};
  switch (k.kind) {
    case pw::ValueKind::Flag: return true;
    case pw::ValueKind::Number:
    case pw::ValueKind::Integer:
    case pw::ValueKind::Vec2OrNumber: return 1;
    case pw::ValueKind::String: return "x";
    case pw::ValueKind::Vec2: return {1, 1};
    case pw::ValueKind::Vec3: return {1, 1, 1};
    case pw::ValueKind::Color: return "#102030";
    // Takes the first allowed value: "contain, cover, stretch" gives "contain". With no comma the
    // whole text is taken.
    case pw::ValueKind::OneOf: return std::string(k.values.substr(0, k.values.find(',')));
    case pw::ValueKind::Object: return json::object();
    case pw::ValueKind::List: return json::array();
    case pw::ValueKind::Value: return nullptr;
  }
  return nullptr;
}

// A value of another kind.
json wrong(const pw::KeyRule& k) {
  // Text is wrong for the kinds that want a number, flag, list or object, so only String needs a
  // number instead. A OneOf key also takes text, so there the word must lie outside its allowed
  // list.
  switch (k.kind) {
    case pw::ValueKind::String: return 7;
    case pw::ValueKind::OneOf: return "nonesuch";
    default: return "nonesuch";
  }
}

// An object whose table t is written in full as `body`.
json place(const pw::schema::Table& t, const json& body) {
  // A binding, a state and a script live inside another structure and get it built around them;
  // the remaining tables use their own name as the object's key.
  const std::string n(t.name);
  json o = {{"name", "O"}};
  if (n == "object") return body;
  if (n == "binding") {
    o["button"] = {{"onClick", body}};
  } else if (n == "state") {
    o["animator"] = {{"default", "s"}, {"states", {{"s", body}}}};
  } else if (n == "script") {
    o["scripts"] = json::array({body});
  } else {
    o[n] = body;
  }
  // The child has the same name "x" that sample() gives for strings, so a key that names a child
  // can find one.
  if (n == "particles") o["children"] = json::array({{{"name", "x"}}});
  return o;
}

// Builds one object as the scene loader does; the failure's message, or "".
std::string build(const json& def) {
  auto src = std::make_shared<pw::SceneSource>();
  src->file = "every_key.json";
  json file = {{"templates", {{"T", {{"name", "T"}}}}}, {"objects", json::array({def})}};
  // Indented output spreads the keys over lines, and the document is parsed back from this text so
  // that reported lines match it.
  src->text = file.dump(1);
  std::string error;
  if (!pw::parseJsonStrict(src->file, src->text, src->doc, error)) return error;
  pw::SceneData data;
  data.sources.push_back(src);
  auto t = std::make_unique<pw::Template>();
  t->name = "T";
  t->source = src.get();
  t->pointer = "/templates/T";
  // A raw pointer into the parsed document: src must outlive the template, and doc must not be
  // changed from here on.
  t->def = &src->doc["templates"]["T"];
  data.templates.push_back(std::move(t));
  pw::SceneObject root("");
  pw::Builder b(data, root);
  try {
    pw::Expansion ex;
    // The node and the path "/objects/0" must denote the same place, since the layer carries both.
    b.expand(pw::Layer{&src->doc["objects"][0], src.get(), "/objects/0", {}, false}, ex);
    b.build(std::move(ex), nullptr);
  } catch (const pw::Failure& f) {
    // Expanding and building report a bad definition by throwing; any other exception type escapes
    // and fails the test.
    return f.message;
  }
  return "";
}

// A table missing from this list is not tested below. A new one needs an entry here, samples for
// its unusual keys and, if it is nested, a branch in place().
const pw::schema::Table* const kBuilt[] = {
    &pw::schema::kObject,   &pw::schema::kImage,     &pw::schema::kText,  &pw::schema::kButton,
    &pw::schema::kBinding,  &pw::schema::kCollider,  &pw::schema::kBody,  &pw::schema::kAudio,
    &pw::schema::kAnimator, &pw::schema::kAnimState, &pw::schema::kLine,  &pw::schema::kParticles,
    &pw::schema::kGrid,     &pw::schema::kPaint,     &pw::schema::kFocus, &pw::schema::kScript,
};

TEST(SceneSchema, EveryKeyOfEveryTableIsReadWithItsKindAndRefusedWithAnother) {
  Harness h;
  for (const pw::schema::Table* t : kBuilt) {
    SCOPED_TRACE(std::string(t->name));
    ASSERT_LE(t->keys.size(), 64u) << "a reader keeps what it asked for in 64 bits";
    json all = json::object();
    for (const pw::KeyRule& k : t->keys) all[std::string(k.key)] = sample(*t, k);
    // The baseline: if the full body were already refused, the refusals below would prove nothing
    // about the spoiled key.
    EXPECT_EQ(build(place(*t, all)), "") << "every key at once";
    for (const pw::KeyRule& k : t->keys) {
      if (k.kind == pw::ValueKind::OneOf) {
        // Each allowed value is one the reader knows.
        std::string_view v = k.values;
        // Walks the list by cutting at ", ": from "contain, cover, stretch" it tries "contain",
        // drops 7 + 2 characters and goes on with "cover, stretch". The last value has no
        // separator, so the view becomes empty and the loop ends.
        while (!v.empty()) {
          const size_t comma = v.find(", ");
          json one = all;
          one[std::string(k.key)] = std::string(v.substr(0, comma));
          EXPECT_EQ(build(place(*t, one)), "") << k.key << " = " << v.substr(0, comma);
          v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 2);
        }
      }
      if (k.kind == pw::ValueKind::Value) continue;
      // Copied from the accepted body, so that exactly one key is wrong.
      json bad = all;
      bad[std::string(k.key)] = wrong(k);
      const std::string err = build(place(*t, bad));
      EXPECT_NE(err.find("every_key.json:"), std::string::npos) << k.key << ": " << err;
      EXPECT_EQ(err.find("scene reader"), std::string::npos) << k.key << ": " << err;
      // For a colour only the position in the file is required, not the key's name.
      if (k.kind != pw::ValueKind::Color) {
        EXPECT_NE(err.find("\"" + std::string(k.key) + "\""), std::string::npos) << k.key << ": " << err;
      }
    }
  }
}

TEST(SceneSchema, TheReadmesReferenceIsTheOneTheTablesMake) {
  // If the file cannot be opened the text stays empty, no marker is found and the assertions below
  // stop the test.
  std::ifstream in(std::string(POLLYWICK_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  const std::string readme = s.str();
  const size_t begin = readme.find(pw::schema::kReferenceBegin);
  const size_t end = readme.find(pw::schema::kReferenceEnd);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // Both markers belong to the compared text, along with one character after the end marker, hence
  // the + 1.
  const std::string written = readme.substr(begin, end + pw::schema::kReferenceEnd.size() + 1 - begin);
  EXPECT_EQ(written, pw::schema::reference()) << "run scene_format README.md (built under tools/scene_format)";
}

TEST(StrictJson, ARepeatedKeyOrAMisspeltOneIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;  // empty: accepted
  } cases[] = {
      {"{\"a\": 1, \"b\": {\"a\": 2}}", ""},
      {"{\"a\": 1,\n \"b\": 2,\n \"a\": 3}", "f.json:3: key \"a\" is written twice in one object (first on line 1)"},
      {"{\"list\": [{\"k\": 1},\n {\"k\": 2,\n \"k\": 2}]}", "f.json:3: key \"k\" is written twice"},
      {"{\"s\": \"a \\\" b\", \"t\": \"a\"}", ""},
      {"{\"a\": 1,\n \"b\" 2}", "f.json:2: not valid JSON"},
  };
  for (auto& c : cases) {
    json out;
    std::string error;
    const bool ok = pw::parseJsonStrict("f.json", c.text, out, error);
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.text << ": " << error;
    // Searching backwards from position 0 makes this a prefix test, so an expected error may stop
    // early. An empty one matches anything, which leaves acceptance to the check above.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
  }
  static constexpr pw::KeyRule table[] = {{"applicationId", pw::ValueKind::String, {}, {}},
                                          {"volume", pw::ValueKind::Number, {}, {}}};
  // The misspelt key stands on the third line, the number the message must give.
  const std::string text = "{\n \"volume\": 1,\n \"aplicationId\": \"x\"\n}";
  json doc = json::parse(text);
  std::string error;
  EXPECT_FALSE(pw::checkJsonObject("app.json", text, doc, "", table, error));
  EXPECT_EQ(error, "app.json:3: unknown key \"aplicationId\" (did you mean \"applicationId\"?)");
  doc = json::parse("{\"volume\": \"loud\"}");
  EXPECT_FALSE(pw::checkJsonObject("app.json", doc.dump(), doc, "", table, error));
  EXPECT_NE(error.find("\"volume\" needs a number"), std::string::npos) << error;
}

}  // namespace
