// Scripts: the registry, scene fields of every kind bound to their targets,
// button bindings with their arguments, and calling methods by name.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/scene/scene.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// Checks what a registered script receives from a scene: field values, button calls and calls by
// name. FieldProbe holds numbers, text, colours, references and lists to be filled, and its
// methods append a line to calls, so a test can read which methods ran, in what order and with
// what converted argument. The registration chain ties names to members, the scene
// TestScriptFields fills the probe on the object Holder, and the tests read it back from the
// members and from the harness's dump. Argument parsing is also tested alone, from a table of
// texts.
struct FieldProbe : pw::Script {
  int i = 0;
  float f = 0;
  bool flag = false;
  unsigned char alpha = 0;
  std::string word;
  pw::ObjectRef obj;
  pw::ImageRef img;
  pw::TextRef txt;
  pw::AudioClip* clip = nullptr;
  pw::PlayerRef player;
  std::vector<pw::AudioClip*> clips;
  std::vector<pw::ObjectRef> objs;
  std::vector<std::string> words;
  std::vector<int> ints;
  std::vector<float> floats;
  pw::Vec2 v2;
  pw::Vec3 v3;
  std::vector<pw::Vec3> places;
  pw::Color tint, plain;
  pw::ObjectRef self;
  pw::Template* thing = nullptr;
  // Registered as a runtime field, so its value comes from code and not from the scene.
  int computed = 0;
  // One value for the whole process: a test that changed it would affect the tests that run after
  // it.
  static int shared;

  std::vector<std::string> calls;
  void setI(int v) { calls.push_back("i=" + std::to_string(v)); }
  // std::to_string writes a float with six decimals, so 0.25 is recorded as "f=0.250000";
  // expectations have to be built the same way.
  void setF(float v) { calls.push_back("f=" + std::to_string(v)); }
  void setFlag(bool v) { calls.push_back(v ? "flag=true" : "flag=false"); }
  void setWord(std::string v) { calls.push_back("word=" + v); }
  void count() { calls.push_back("count"); }
};
int FieldProbe::shared = 9;
// The order of this chain matters: the registry test expects "i" to be the first field and
// "shared" the last, so new fields go between them.
const bool registered = pw::ScriptClass<FieldProbe>("FieldProbe")
                            .field("i", &FieldProbe::i)
                            .field("f", &FieldProbe::f)
                            .field("flag", &FieldProbe::flag)
                            .field("alpha", &FieldProbe::alpha)
                            .field("word", &FieldProbe::word)
                            .field("obj", &FieldProbe::obj)
                            .field("img", &FieldProbe::img)
                            .field("txt", &FieldProbe::txt)
                            .field("clip", &FieldProbe::clip)
                            .field("player", &FieldProbe::player)
                            .field("clips", &FieldProbe::clips)
                            .field("objs", &FieldProbe::objs)
                            .field("words", &FieldProbe::words)
                            .field("ints", &FieldProbe::ints)
                            .field("floats", &FieldProbe::floats)
                            .field("v2", &FieldProbe::v2)
                            .field("v3", &FieldProbe::v3)
                            .field("places", &FieldProbe::places)
                            .field("tint", &FieldProbe::tint)
                            .field("plain", &FieldProbe::plain)
                            .field("self", &FieldProbe::self)
                            .field("thing", &FieldProbe::thing)
                            .runtimeField("computed", &FieldProbe::computed)
                            .staticField("shared", &FieldProbe::shared)
                            .method("setI", &FieldProbe::setI)
                            .method("setF", &FieldProbe::setF)
                            .method("setFlag", &FieldProbe::setFlag)
                            .method("setWord", &FieldProbe::setWord)
                            .method("count", &FieldProbe::count);

TEST(ScriptRegistry, KnowsClassesFieldsInOrderAndMethodArgumentKinds) {
  // The lookup gives a null pointer for an unknown name, so the result is asserted before it is
  // used.
  const pw::ScriptType* t = pw::ScriptRegistry::instance().find("FieldProbe");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pw::ScriptRegistry::instance().find("NoSuchProbe"), nullptr);
  EXPECT_EQ(t->fields.front().name, "i");
  EXPECT_EQ(t->fields.back().name, "shared");
  EXPECT_TRUE(t->field("shared")->isStatic);
  // This flag separates fields a scene may set from those that code computes.
  EXPECT_FALSE(t->field("computed")->sceneSet);
  EXPECT_EQ(t->field("v3")->kind, pw::FieldKind::Vec3);
  EXPECT_EQ(t->methods.at("setI").arg, pw::ArgKind::Int);
  EXPECT_EQ(t->methods.at("setWord").arg, pw::ArgKind::String);
  EXPECT_EQ(t->methods.at("count").arg, pw::ArgKind::None);
  auto made = t->create();
  // The cast succeeds only if the type created by name really is a FieldProbe, not merely some
  // script.
  EXPECT_NE(dynamic_cast<FieldProbe*>(made.get()), nullptr);
}

TEST(ScriptFields, EveryKindBindsFromTheSceneAndDumpsReadably) {
  Harness h("TestScriptFields");
  auto* p = h.object("Holder")->script<FieldProbe>();
  auto* pic = h.object("Canvas/Pic");
  auto* caption = h.object("Canvas/Caption");
  EXPECT_EQ(p->i, 42);
  EXPECT_FLOAT_EQ(p->f, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->alpha, 200);
  EXPECT_EQ(p->word, "hola");
  EXPECT_EQ(p->obj.get(), pic);
  // Compared by address: the field must refer to the component of that very object, not to an
  // equal copy.
  EXPECT_EQ(p->img.get(), pic->image.get());
  EXPECT_EQ(p->txt.get(), caption->text.get());
  ASSERT_NE(p->clip, nullptr);
  EXPECT_EQ(p->clip->name(), "sounds/touch");
  ASSERT_NE(pic->audio, nullptr) << "a player field gives its object a player";
  EXPECT_EQ(p->player.get(), pic->audio.get());
  ASSERT_EQ(p->clips.size(), 2u);
  EXPECT_EQ(p->clips[0], p->clip) << "one clip per sound";
  ASSERT_EQ(p->objs.size(), 3u);
  EXPECT_EQ(p->objs[0].get(), pic);
  // An empty entry keeps its place in the list, so the entries after it do not shift to a lower
  // index.
  EXPECT_EQ(p->objs[1].get(), nullptr);
  EXPECT_EQ(p->objs[2].get(), caption);
  EXPECT_EQ(p->words, (std::vector<std::string>{"uno", "dos"}));
  EXPECT_EQ(p->ints, (std::vector<int>{1, -2, 3}));
  EXPECT_EQ(p->floats, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(p->v2, (pw::Vec2{3, 4}));
  EXPECT_EQ(p->v3, (pw::Vec3{1, 2, 3}));
  EXPECT_EQ(p->places, (std::vector<pw::Vec3>{{1, 2, 0}, {-3, 4, 5}}));
  // The components are whole 255ths and compared exactly; 128 / 255 is about 0.502, so 0.5 would
  // not match.
  EXPECT_EQ(p->tint, (pw::Color{1, 128 / 255.f, 0, 128 / 255.f}));
  EXPECT_EQ(p->plain, (pw::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(p->self.get(), h.object("Holder"));
  ASSERT_NE(p->thing, nullptr);
  EXPECT_EQ(p->thing->name, "Thing");

  // Set by hand before the fields are read, so the dump is shown to carry a value the scene did
  // not supply.
  p->computed = 11;
  nlohmann::json f = h.fields("FieldProbe");
  // A component reference is dumped as the path of the object that owns it, so the image and the
  // player both read "Canvas/Pic".
  EXPECT_EQ(f["img"], "Canvas/Pic");
  EXPECT_EQ(f["txt"], "Canvas/Caption");
  EXPECT_EQ(f["player"], "Canvas/Pic");
  EXPECT_EQ(f["clips"], nlohmann::json({"sounds/touch", "sounds/pop"}));
  // The empty reference appears as null and still holds its position.
  EXPECT_EQ(f["objs"], nlohmann::json({"Canvas/Pic", nullptr, "Canvas/Caption"}));
  EXPECT_EQ(f["thing"], "Thing");
  EXPECT_EQ(f["places"], nlohmann::json({{1, 2, 0}, {-3, 4, 5}}));
  EXPECT_EQ(f["computed"], 11);
  EXPECT_FALSE(f.contains("shared")) << "statics are dumped once per class";
  EXPECT_EQ(h.dump()["statics"]["FieldProbe"]["shared"], 9);
}

TEST(ScriptBindings, AButtonFiresItsBindingsInOrderWithTheirArguments) {
  Harness h("TestScriptFields");
  h.frame();
  h.tap("Canvas/Knob");
  auto* p = h.object("Holder")->script<FieldProbe>();
  // Comparing the whole list checks order and count together: a binding that fired twice or was
  // skipped would fail too. The 12 reaches setWord as text, while the 5 reaches setI as a number.
  EXPECT_EQ(p->calls,
            (std::vector<std::string>{"i=5", "f=" + std::to_string(0.25f), "flag=false", "word=12", "count", "i=0"}));
}

TEST(MethodArgs, TextIsParsedStrictlyForItsKind) {
  using K = pw::ArgKind;
  // Each row is a kind, a text and the expected outcome. For Int, "7.5" is refused rather than cut
  // to 7, and "99999999999" is refused because it exceeds a 32-bit int. Empty text is a valid
  // String but not a valid Int, and a Float takes a point, not a comma.
  struct Case {
    K kind;
    const char* text;
    bool ok;
    // Read only when ok is true; refused rows leave it at its default.
    pw::MethodArg value;
  } cases[] = {
      {K::Int, "7", true, 7},
      {K::Int, "-3", true, -3},
      {K::Int, "7.5", false, {}},
      {K::Int, "", false, {}},
      {K::Int, "seven", false, {}},
      {K::Int, "99999999999", false, {}},
      {K::Float, "0.25", true, 0.25f},
      {K::Float, "1e-2", true, 0.01f},
      {K::Float, "1,5", false, {}},
      {K::Bool, "true", true, true},
      {K::Bool, "1", true, true},
      {K::Bool, "false", true, false},
      {K::Bool, "0", true, false},
      {K::Bool, "yes", false, {}},
      {K::String, "two words", true, std::string("two words")},
      {K::String, "", true, std::string()},
      {K::None, "ignored", true, std::monostate{}},
  };
  for (auto& c : cases) {
    pw::MethodArg out;
    EXPECT_EQ(pw::parseMethodArg(c.kind, c.text, out), c.ok) << static_cast<int>(c.kind) << " \"" << c.text << "\"";
    if (c.ok) {
      // Variants are equal only if they hold the same alternative, so a Bool parsed as the integer
      // 1 would not pass for true.
      EXPECT_TRUE(out == c.value) << c.text;
    }
  }
}

TEST(MethodArgs, CallingByNameWarnsOnBadArgumentsAndRefusesUnknownNames) {
  Harness h("TestScriptFields");
  auto* p = h.object("Holder")->script<FieldProbe>();
  EXPECT_TRUE(p->callMethod("setI", "7"));
  EXPECT_TRUE(p->callMethod("setI"));  // no argument: zero
  // The same method accepted "7" above, so the refusal comes from the text and not from the name.
  EXPECT_FALSE(p->callMethod("setI", "7.5"));
  // Exactly one problem names the method, which means the two accepted calls before it were not
  // reported.
  EXPECT_EQ(testutil::problemsMentioning("FieldProbe.setI"), 1);
  EXPECT_TRUE(p->callMethod("setWord", "a b"));
  EXPECT_FALSE(p->callMethod("explode"));
  // Five calls leave three entries: neither the refused argument nor the unknown name ran a
  // method, so setI was not called with a shortened or zero value in place of "7.5".
  EXPECT_EQ(p->calls, (std::vector<std::string>{"i=7", "i=0", "word=a b"}));
}

}  // namespace
