// The scene loader: what a scene author sees when a file is wrong (every key
// and value is checked, at its line), templates with overrides and imports,
// numbered paths of same-named siblings, building a template at run time, and
// deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runner/engine.h"
#include "engine/scene/scene.h"
#include "pollywick/api.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

struct SceneProbe : pw::Script {
  int number = 0;
  pw::TextRef label;
  pw::ObjectRef target;
  pw::Template* spawn = nullptr;
  pw::ObjectRef card;
  pw::Template* cardTemplate = nullptr;
  int COUNT = 0;  // counted by the code from its start value
  static std::vector<std::string> events;
  void onEnable() override { events.push_back("enable " + gameObject().path()); }
  void onDisable() override { events.push_back("disable " + gameObject().path()); }
  void bump(int n) { number += n; }
};
std::vector<std::string> SceneProbe::events;
const bool registered = pw::ScriptClass<SceneProbe>("SceneProbe")
                            .field("number", &SceneProbe::number)
                            .field("label", &SceneProbe::label)
                            .field("target", &SceneProbe::target)
                            .field("spawn", &SceneProbe::spawn)
                            .field("card", &SceneProbe::card)
                            .needsChildren({"Face"})
                            .field("cardTemplate", &SceneProbe::cardTemplate)
                            .needsChildren({"Face"})
                            .runtimeField("COUNT", &SceneProbe::COUNT)
                            .method("bump", &SceneProbe::bump);

SceneProbe* probe(Harness& h, const std::string& path) {
  auto* o = h.object(path);
  return o ? o->script<SceneProbe>() : nullptr;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SceneLoader, MissingOrUnsafeSceneNamesTheFileItLookedFor) {
  Harness h;
  std::string err;
  EXPECT_FALSE(h.engine().loadScene("TestSceneNope", &err));
  EXPECT_TRUE(contains(err, "scenes/TestSceneNope.json")) << err;
  // A name is a name, not a path out of the resource folders.
  for (std::string bad : {"../TestSceneGood", "shared/TestParts", "TestSceneGood.json", ""}) {
    err.clear();
    EXPECT_FALSE(h.engine().loadScene(bad, &err)) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

TEST(SceneLoader, BrokenScenesSayWhereAndLeaveTheCurrentSceneRunning) {
  Harness h("TestSceneGood");
  pw::SceneObject* lamp = h.object("Lamp");
  ASSERT_NE(lamp, nullptr);
  SceneProbe::events.clear();
  struct Case {
    const char* scene;
    std::vector<std::string> mentions;  // all must appear in the error
  } cases[] = {
      {"TestSceneMalformed", {"TestSceneMalformed.json:5:", "not valid JSON"}},
      {"TestSceneUnknownScript", {"TestSceneUnknownScript.json:6:", "\"Lamp\"", "NoSuchScript"}},
      {"TestSceneUnknownField", {"TestSceneUnknownField.json:10:", "\"Lamp\"", "SceneProbe", "\"colour\""}},
      {"TestSceneFieldTypo", {"TestSceneFieldTypo.json:5:", "no field \"numbr\"", "(did you mean \"number\"?)"}},
      // A field the code computes is not the scene's to set, not even to start from.
      {"TestSceneRuntimeField",
       {"TestSceneRuntimeField.json:10:", "\"Lamp\"", "\"COUNT\"", "computed at run time; a scene cannot set it"}},
      // The parser would keep the last of the two silently.
      {"TestSceneDuplicateKey",
       {"TestSceneDuplicateKey.json:9:", "key \"color\" is written twice in one object (first on line 7)"}},
      {"TestSceneNoObject", {"TestSceneNoObject.json:9:", "\"Lamp\"", "Canvas/Missing"}},
      {"TestSceneWrongType", {"TestSceneWrongType.json:9:", "\"Lamp\"", "\"number\"", "integer"}},
      {"TestSceneUnknownMethod", {"TestSceneUnknownMethod.json:14:", "\"Switch\"", "\"explode\"", "Lamp"}},
      {"TestSceneBadArg", {"TestSceneBadArg.json:15:", "\"Switch\"", "bump", "lots"}},
      {"TestSceneMissingImport", {"TestSceneMissingImport.json", "scenes/shared/TestNoSuchParts.json"}},
      {"TestSceneUnknownTemplate", {"TestSceneUnknownTemplate.json:5:", "\"Lamp\"", "NoSuchTemplate"}},
      {"TestSceneMissingChild", {"TestSceneMissingChild.json:9:", "\"Lamp\"", "\"card\"", "Shade", "\"Face\""}},
      {"TestSceneTemplateMissingChild",
       {"TestSceneTemplateMissingChild.json:12:", "\"Lamp\"", "template \"Blank\"", "\"Face\""}},
      // Misspelt keys and values, at the line they are written on.
      {"TestSceneBadFileKey", {"TestSceneBadFileKey.json:3:", "unknown key \"templtes\"", "\"templates\"?"}},
      // The second of two objects of the same name.
      {"TestSceneBadObjectKey", {"TestSceneBadObjectKey.json:6:", "\"Lamp\"", "unknown key \"imgae\"", "\"image\"?"}},
      {"TestSceneMisspeltName", {"TestSceneMisspeltName.json:5:", "unknown key \"nmae\"", "(did you mean \"name\"?)"}},
      {"TestSceneBadComponentKey",
       {"TestSceneBadComponentKey.json:12:", "\"Bar\"", "\"fillamount\"", "\"fillAmount\"?"}},
      {"TestSceneBadEnum",
       {"TestSceneBadEnum.json:7:", "\"Back\"", "\"fit\" is one of contain, cover, stretch", "cvoer"}},
      {"TestSceneBadValue", {"TestSceneBadValue.json:6:", "\"rot\" needs a number"}},
      {"TestSceneBadGrid", {"TestSceneBadGrid.json:6:", "\"Tiles\"", "\"columns\" needs a column count"}},
      {"TestSceneConfettiNoChild", {"TestSceneConfettiNoChild.json", "\"Layer\"", "no child \"Menus\""}},
      // What an instance sets over its template, and what it overrides.
      {"TestSceneBadInstanceKey", {"TestSceneBadInstanceKey.json:8:", "\"CardB\"", "\"colider\"", "\"collider\"?"}},
      {"TestSceneBadOverride", {"TestSceneBadOverride.json:9:", "\"allign\"", "\"align\"?"}},
      {"TestSceneOverrideNoChild", {"TestSceneOverrideNoChild.json:9:", "template \"Card\" has no child \"Nose\""}},
      // Inside a template of an imported file, used or not.
      {"TestSceneBrokenImport", {"shared/TestBrokenParts.json:8:", "\"Glow\"", "\"shape\" is one of", "\"star\""}},
      // Damage that would overflow the stack in any recursive walk is refused first.
      {"TestSceneDeep", {"TestSceneDeep.json:1:", "objects nest too deep"}},
      // The games' templates must have the children their scripts reach.
      {"TestSceneFrogLilyNoNumber",
       {"TestSceneFrogLilyNoNumber.json:13:", "object \"Game\"", "prefabNenufar",
        "template \"Lily\" has no child \"Number\""}},
      {"TestSceneBalloonNoSixthLook",
       {"TestSceneBalloonNoSixthLook.json:14:", "object \"Game\"", "prefabObject",
        "template \"Globo\" has no child \"6\""}},
      {"TestSceneMemoryCardNoPicture",
       {"TestSceneMemoryCardNoPicture.json:15:", "object \"Game\"", "prefabCarta", "has no child \"Interior/Imatge\""}},
      {"TestSceneEggsNoSnake",
       {"TestSceneEggsNoSnake.json:14:", "object \"Game\"", "prefabObject", "template \"Objeto\" has no child \"3\""}},
      {"TestSceneMatchingWordNoLabel",
       {"TestSceneMatchingWordNoLabel.json:7:", "object \"Game\"", "zona_inferior", "has no child \"2/Texto\""}},
      {"TestSceneDotsPointNoNumber",
       {"TestSceneDotsPointNoNumber.json:10:", "object \"Game\"", "zona_crear_puntos",
        "\"Canvas/Puntos\" has no child \"1/Number\""}},
      // A contact script calls back into its game: a scene that does not name
      // the object carrying that game script is refused.
      {"TestSceneEggsBasketNoGame",
       {"TestSceneEggsBasketNoGame.json:7:", "object \"Basket\"", "scripGame5", "\"Game\" has no script Game5_Eggs"}},
      {"TestSceneFishingHookOtherGame",
       {"TestSceneFishingHookOtherGame.json:7:", "object \"Hook\"", "\"Game\" has no script Game11_Fisherman"}},
      {"TestSceneCarNoGame",
       {"TestSceneCarNoGame.json:6:", "object \"Car\"", "\"scripGame\"", "needs the object with Game9_Car"}},
      {"TestSceneBalloonsEdgeNoGame",
       {"TestSceneBalloonsEdgeNoGame.json:5:", "object \"Edge\"", "G6_contact_objects", "\"scripGame6\"",
        "the object with Game6_Globos"}},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(h.engine().loadScene(c.scene, &err)) << c.scene;
    for (auto& m : c.mentions) EXPECT_TRUE(contains(err, m)) << c.scene << ": " << err << "\nlacks " << m;
    EXPECT_EQ(testutil::problemsMentioning(err), 1) << "reported once in the log";
    EXPECT_EQ(h.engine().sceneName(), "TestSceneGood");
    EXPECT_EQ(h.object("Lamp"), lamp) << c.scene;
  }
  // The scene that stayed still works.
  EXPECT_EQ(probe(h, "Lamp")->target, h.object("Canvas/Switch"));
  h.tap("Canvas/Switch");
  EXPECT_EQ(probe(h, "Lamp")->number, 5);
  EXPECT_TRUE(SceneProbe::events.empty()) << "a failed load must not disable the running scene";
}

TEST(SceneLoader, TemplatesWithOverridesAndImportsBuildIndependentCopies) {
  Harness h("TestSceneTemplates");
  auto* a = h.object("Canvas/CardA");
  auto* b = h.object("Canvas/CardB");
  auto* c = h.object("Canvas/CardC");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(h.object("Canvas/CardA/Face")->image->color, (pw::Color{1, 0, 0, 1}));
  EXPECT_EQ(h.object("Canvas/CardB/Face")->image->color, (pw::Color{0, 1, 0, 1})) << "overrides stay in their copy";
  EXPECT_EQ(h.object("Canvas/CardA/Face")->image->shape, pw::Shape::Circle) << "an override merges, not replaces";
  EXPECT_EQ(h.object("Canvas/CardA/Label")->text->text, "A");
  EXPECT_EQ(h.object("Canvas/CardB/Label")->text->text, "card");

  // The instance's script fields merge into the template's script of that type.
  ASSERT_EQ(a->scripts().size(), 1u);
  EXPECT_EQ(probe(h, "Canvas/CardA")->number, 7);
  EXPECT_EQ(probe(h, "Canvas/CardB")->number, 1);
  // Paths in a template are read from the copy's own root.
  EXPECT_EQ(probe(h, "Canvas/CardA")->label.get(), h.object("Canvas/CardA/Label")->text.get());
  EXPECT_EQ(probe(h, "Canvas/CardB")->label.get(), h.object("Canvas/CardB/Label")->text.get());
  EXPECT_EQ(probe(h, "Canvas/CardA")->target, a);

  // A template built on a template.
  EXPECT_FLOAT_EQ(c->localScale().x, 2.f);
  EXPECT_EQ(h.object("Canvas/CardC/Label")->text->text, "big");
  EXPECT_EQ(probe(h, "Canvas/CardC")->label.get(), h.object("Canvas/CardC/Label")->text.get());
  EXPECT_EQ(h.engine().sceneData().findTemplate("Card")->name, "Card");
  // Fields that need a child accept objects and templates that have it.
  EXPECT_EQ(probe(h, "Spawner")->card, a);
  EXPECT_EQ(probe(h, "Spawner")->cardTemplate, h.engine().sceneData().findTemplate("Card"));
  // What a script can ask of a template: its children, a base's included.
  EXPECT_EQ(pw::templateChildCount(h.engine().sceneData().findTemplate("Card")), 2);
  EXPECT_EQ(pw::templateChildCount(h.engine().sceneData().findTemplate("BigCard")), 2);
  EXPECT_EQ(pw::templateChildCount(h.engine().sceneData().findTemplate("Spawned")), 1);
  EXPECT_EQ(pw::templateChildCount(nullptr), 0);
}

// Copies of one template are told apart by their place among same-named
// siblings: by scene files, by input scripts and in dumps.
TEST(SceneLoader, SameNamedSiblingsAreNumberedInPaths) {
  Harness h("TestSceneClones");
  h.frame();
  pw::SceneObject* pond = h.object("Canvas/Pond");
  ASSERT_EQ(pond->childCount(), 3u);
  EXPECT_EQ(h.object("Canvas/Pond/Lily"), pond->child(0)) << "a plain name is the first";
  EXPECT_EQ(h.object("Canvas/Pond/Lily#1"), pond->child(1));
  EXPECT_EQ(h.object("Canvas/Pond/Lily#2"), pond->child(2));
  EXPECT_EQ(h.object("Canvas/Pond/Lily#3"), nullptr);
  EXPECT_EQ(probe(h, "Counter")->target, pond->child(1)) << "a scene file names the second copy";

  ASSERT_TRUE(h.tap("Canvas/Pond/Lily#2"));
  h.frame();
  EXPECT_EQ(probe(h, "Counter")->number, 100) << "only the third copy was pressed";
  ASSERT_TRUE(h.tap("Canvas/Pond/Lily"));
  h.frame();
  EXPECT_EQ(probe(h, "Counter")->number, 101);

  nlohmann::json d = h.dump();
  std::vector<std::string> paths;
  for (auto& o : d["objects"])
    if (o["name"] == "Lily") paths.push_back(o["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{"Canvas/Pond/Lily", "Canvas/Pond/Lily#1", "Canvas/Pond/Lily#2"}));
  EXPECT_EQ(h.fields("SceneProbe")["target"], "Canvas/Pond/Lily#1");
}

TEST(SceneLoader, InstantiatedTemplatesResolveInsideThemselvesFirst) {
  HarnessOptions o;
  o.width = 1280;  // the canvas is scaled: world and local positions differ
  o.height = 720;
  Harness h("TestSceneTemplates", o);
  h.frame();
  SceneProbe* spawner = probe(h, "Spawner");
  ASSERT_NE(spawner->spawn, nullptr);
  EXPECT_EQ(spawner->target, h.object("Inner")) << "the scene's own object";
  SceneProbe::events.clear();
  pw::SceneObject* canvas = h.object("Canvas");
  pw::SceneObject* one = h.engine().instantiate(spawner->spawn, canvas, {300, 200, 0});
  pw::SceneObject* two = h.engine().instantiate(spawner->spawn, canvas, {900, 400, 0});
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->parent(), canvas);
  EXPECT_NEAR(one->position().x, 300, 1e-3);
  EXPECT_NEAR(two->position().y, 400, 1e-3);
  EXPECT_EQ(one->script<SceneProbe>()->target, one->findChild("Inner"));
  EXPECT_EQ(two->script<SceneProbe>()->target, two->findChild("Inner"));
  EXPECT_EQ(SceneProbe::events, (std::vector<std::string>{"enable Canvas/Spawned", "enable Canvas/Spawned#1"}))
      << "the second copy is told apart by its path";
  EXPECT_EQ(h.engine().instantiate(nullptr, canvas), nullptr);
  EXPECT_EQ(testutil::problemsMentioning("no template"), 1);
}

TEST(SceneLoader, DestroyWaitsForTheEndOfTheFrameAndRunsDisableHooks) {
  Harness h("TestSceneTemplates");
  h.frame();
  SceneProbe::events.clear();
  pw::SceneObject* card = h.object("Canvas/CardA");
  h.engine().destroy(card);
  h.engine().destroy(card);  // twice is harmless
  EXPECT_EQ(h.object("Canvas/CardA"), card) << "still there until the frame ends";
  EXPECT_TRUE(card->destroyed());
  EXPECT_TRUE(h.object("Canvas/CardA/Face")->destroyed());
  EXPECT_TRUE(SceneProbe::events.empty());
  h.frame();
  EXPECT_EQ(h.object("Canvas/CardA"), nullptr);
  EXPECT_NE(h.object("Canvas/CardB"), nullptr);
  EXPECT_EQ(SceneProbe::events, std::vector<std::string>{"disable Canvas/CardA"});

  // Leaving the scene disables every script that was enabled.
  SceneProbe::events.clear();
  ASSERT_TRUE(h.load("TestSceneGood"));
  EXPECT_EQ(SceneProbe::events.size(), 4u);  // Spawner, CardB, CardC, then Lamp's enable
  EXPECT_EQ(SceneProbe::events.back(), "enable Lamp");
}

}  // namespace
