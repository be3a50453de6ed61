// Every scene file the app ships loads, runs five seconds and renders.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/paths.h"
#include "engine/scene.h"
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

}  // namespace
