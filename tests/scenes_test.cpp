// Every scene file the app ships loads, runs five seconds and renders.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "pollywick/clock.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

TEST(Scenes, EveryShippedSceneLoadsRunsAndRenders) {
  auto names = pw::SceneLoader::sceneNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Test fixtures are not shipped; they have tests of their own.
    if (pw::findResource("scenes/" + name, {".json"}).rfind(POLLYWICK_TEST_FIXTURES, 0) == 0) continue;
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
      HarnessOptions o;
      o.width = w;
      o.height = h;
      Harness run("", o);
      ASSERT_TRUE(run.load(name));
      run.advance(5.0);
      auto shot = run.tempDir() / "shot.png";
      ASSERT_TRUE(run.engine().screenshot(shot.string()));
      SDL_Surface* s = IMG_Load(shot.c_str());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->w, w);
      EXPECT_EQ(s->h, h);
      SDL_FreeSurface(s);
      EXPECT_EQ(run.dump()["problems"].size(), 0u) << run.dump()["problems"].dump(1);
    }
  }
}

// A child learns what a button does by its answer: every button of every
// scene, the result layer's included, sounds the moment it is tapped.
TEST(Scenes, EveryButtonAnswersATapWithASound) {
  // The parents' lock answers a press by filling up: a tap must do nothing else.
  const std::set<std::string> silent = {"MainMenu:Canvas/Top/Parental"};
  for (const std::string& name : pw::SceneLoader::sceneNames()) {
    if (pw::findResource("scenes/" + name, {".json"}).rfind(POLLYWICK_TEST_FIXTURES, 0) == 0) continue;
    for (bool resultLayer : {false, true}) {
      auto open = [&](Harness& run) {
        EXPECT_TRUE(run.load(name));
        run.advance(0.25);
        if (!resultLayer) return true;
        pw::SceneObject* layer = run.object("Canvas/WinLayer");
        if (!layer) return false;
        layer->setActive(true);
        run.advance(5.25);
        return true;
      };
      std::vector<std::string> buttons;
      {
        Harness run;
        if (!open(run)) continue;
        pw::forEachObject(run.engine().root(), [&](pw::SceneObject& o) {
          bool inLayer = o.path().rfind("Canvas/WinLayer/", 0) == 0;
          if (o.button && o.button->interactable && o.activeInHierarchy() && inLayer == resultLayer)
            buttons.push_back(o.path());
        });
      }
      for (const std::string& path : buttons) {
        if (silent.count(name + ":" + path)) continue;
        SCOPED_TRACE(name + ": " + path);
        Harness run;
        ASSERT_TRUE(open(run));
        const size_t before = pw::audio().played().size();
        run.tap(path);
        EXPECT_GT(pw::audio().played().size(), before) << "a tap on it plays no sound";
      }
    }
  }
}

// A scene owns its world: whatever gravity or speed a scene set (the balloons
// rise on upward gravity), the next one starts with the defaults.
TEST(Scenes, EverySceneLeavesTheNextWithDefaultGravityAndSpeed) {
  for (const std::string& name : pw::SceneLoader::sceneNames()) {
    if (pw::findResource("scenes/" + name, {".json"}).rfind(POLLYWICK_TEST_FIXTURES, 0) == 0) continue;
    SCOPED_TRACE(name);
    for (int difficulty : {1, 2}) {
      Harness run;
      pw::settings().setInt("DIFICULTAD", difficulty);
      ASSERT_TRUE(run.load("MainMenu"));
      run.frame();
      ASSERT_TRUE(run.load(name));
      run.advance(2.0);
      pw::gameTime().timeScale = 0.25f;  // as a game slowed down would leave it
      ASSERT_TRUE(run.load("TestWorldProbe"));
      EXPECT_EQ(pw::physics().gravity().x, 0.f);
      EXPECT_NEAR(pw::physics().gravity().y, -981.f, 0.01f);
      EXPECT_EQ(pw::gameTime().timeScale, 1.f);
      float y0 = run.object("Stone")->position().y;
      run.advance(0.5);
      EXPECT_LT(run.object("Stone")->position().y, y0 - 50) << "a free body falls";
    }
  }
}

}  // namespace
