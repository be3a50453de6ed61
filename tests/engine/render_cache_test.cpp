// The renderer's one cache: its byte budget, the longest unused going first
// (copies before pictures), copies going with what they were made from, ids
// that are never given out twice, and the two-frame rule that decides when a
// copy is kept.
#include "engine/render/cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "pollywick/paths.h"
#include "tests/harness.h"

namespace {

using pw::render::CacheId;
using pw::render::TextureCache;

// A real software renderer to make the textures the cache destroys.
class RenderCache : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    r_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(r_, nullptr);
  }
  void TearDown() override {
    cache.clear();
    SDL_DestroyRenderer(r_);
    SDL_FreeSurface(surface_);
  }
  // An 8x8 texture: 256 bytes.
  CacheId add(const std::string& key, CacheId source = 0) {
    return cache.add(key, SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8), 256, source);
  }
  TextureCache cache{1024};

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* r_ = nullptr;
};

TEST_F(RenderCache, TheLongestUnusedGoFirstAndNothingTheLastTwoFramesUsed) {
  cache.beginFrame(1);
  add("a");
  cache.beginFrame(2);
  add("b");
  cache.beginFrame(3);
  add("c");
  EXPECT_NE(cache.find("a"), 0u);  // used again: now b is the oldest
  cache.beginFrame(4);
  add("d");
  EXPECT_EQ(cache.bytes(), 1024u);
  EXPECT_TRUE(cache.room(256));
  EXPECT_FALSE(cache.has("b"));
  EXPECT_TRUE(cache.has("a") && cache.has("c") && cache.has("d"));
  // Everything left was used in this frame or the last, or the room asked for is more than the budget.
  cache.find("a");
  cache.find("c");
  EXPECT_FALSE(cache.room(512));
  EXPECT_TRUE(cache.has("a") && cache.has("c") && cache.has("d"));
  EXPECT_FALSE(cache.room(2048));
  EXPECT_LE(cache.bytes(), cache.budget());
}

// A scene change: the last frame of the old scene drew all it kept, and the
// first of the new one needs room for all of its own. Past the budget both
// would stay.
TEST_F(RenderCache, WhatTheLastSceneDrewMakesRoomForTheNext) {
  cache.beginFrame(1);
  for (const char* k : {"a", "b", "c", "d"}) add(k);
  cache.newScene();
  cache.beginFrame(2);
  EXPECT_TRUE(cache.room(512));
  add("new 1");
  add("new 2");
  EXPECT_EQ(cache.bytes(), 1024u);
  // What the new scene's first frame made stays for its second.
  cache.beginFrame(3);
  EXPECT_TRUE(cache.room(512));
  EXPECT_TRUE(cache.has("new 1") && cache.has("new 2"));
  EXPECT_LE(cache.bytes(), 512u);
}

// The kept frame, a base layer, a scratch texture: the renderer's own, which
// no budget drops, take their room from what it may drop.
TEST_F(RenderCache, WhatTheRendererHoldsItselfMakesRoomToo) {
  cache.beginFrame(1);
  for (const char* k : {"a", "b", "c", "d"}) add(k);
  cache.beginFrame(3);
  cache.find("d");
  cache.hold("kept frame", 512);
  EXPECT_LE(cache.bytes(), cache.budget());
  EXPECT_TRUE(cache.has("d") && cache.has("kept frame"));
  // Held, it makes room but is never dropped to make it.
  cache.beginFrame(10);
  cache.hold("scratch", 512);
  EXPECT_TRUE(cache.has("kept frame") && cache.has("scratch"));
  EXPECT_FALSE(cache.room(256));
  cache.trim();
  EXPECT_EQ(cache.bytes(), 1024u);
}

TEST_F(RenderCache, CopiesGoBeforePicturesAndACopyMakesRoomFromCopiesOnly) {
  cache.beginFrame(1);
  add("old picture");
  cache.beginFrame(2);
  CacheId pic = add("picture");
  add("its copy", pic);
  cache.beginFrame(4);
  add("new picture");
  // The copy goes first, though the oldest picture is older.
  EXPECT_TRUE(cache.room(256));
  EXPECT_FALSE(cache.has("its copy"));
  EXPECT_TRUE(cache.has("old picture") && cache.has("picture"));
  add("another");
  // A copy finds no room where only pictures could make it: those cost far more to make again.
  EXPECT_FALSE(cache.room(256, true));
  EXPECT_TRUE(cache.has("old picture"));
  EXPECT_TRUE(cache.room(256));
  EXPECT_FALSE(cache.has("old picture"));
}

TEST_F(RenderCache, WhatNoFrameUsedForAWhileIsLetGoWithinTheBudget) {
  cache.setBudget(0);
  cache.beginFrame(1);
  add("old");
  add("kept");
  for (long f = 2; f <= 1 + TextureCache::kUnusedFrames + 1; ++f) {
    cache.beginFrame(f);
    cache.find("kept");
    cache.trim();
  }
  EXPECT_FALSE(cache.has("old"));
  EXPECT_TRUE(cache.has("kept"));
  EXPECT_EQ(cache.bytes(), 256u);
}

TEST_F(RenderCache, ACopyGoesWithWhatItWasMadeFrom) {
  cache.setBudget(0);
  cache.beginFrame(1);
  CacheId pic = add("pic");
  CacheId scaled = add("pic scaled", pic);
  CacheId turned = add("pic scaled turned", scaled);
  CacheId other = add("other");
  cache.drop(pic);
  EXPECT_EQ(cache.texture(scaled), nullptr);
  EXPECT_EQ(cache.texture(turned), nullptr);
  EXPECT_FALSE(cache.has("pic scaled turned"));
  EXPECT_NE(cache.texture(other), nullptr);
  EXPECT_EQ(cache.bytes(), 256u);
  // Replacing an entry drops what was made from the one it replaces.
  CacheId again = add("other");
  add("other tinted", again);
  add("other");
  EXPECT_FALSE(cache.has("other tinted"));
  EXPECT_EQ(cache.count(), 1u);
}

TEST_F(RenderCache, AnIdIsNeverGivenOutTwice) {
  cache.beginFrame(1);
  CacheId first = add("pic");
  cache.drop(first);
  CacheId second = add("pic");
  EXPECT_NE(first, second);
  EXPECT_EQ(cache.texture(first), nullptr);
  EXPECT_NE(cache.texture(second), nullptr);
  // A copy made from the dropped id belongs to nothing.
  add("copy", first);
  cache.drop(second);
  EXPECT_TRUE(cache.has("copy"));
}

TEST_F(RenderCache, ALookIsHeldOnceAskedForInTwoFramesRunning) {
  struct Case {
    const char* name;
    std::vector<long> frames;  // the frames the look is asked for in
    bool heldAtLast;
  };
  for (const Case& c : {Case{"once", {1}, false}, Case{"two running", {1, 2}, true},
                        Case{"twice in one", {1, 1}, false}, Case{"a gap", {1, 3}, false},
                        Case{"three running", {1, 2, 3}, true}, Case{"again after a gap", {1, 3, 4}, true}}) {
    TextureCache fresh;
    bool held = false;
    for (long f : c.frames) {
      if (f != fresh.frame()) fresh.beginFrame(f);
      held = fresh.held("look");
    }
    EXPECT_EQ(held, c.heldAtLast) << c.name;
  }
}

TEST_F(RenderCache, ALookRecursOnceItComesBackOrStaysNotWhenPassedOnTheWay) {
  struct Case {
    const char* name;
    std::vector<long> frames;  // the frames the look is asked for in, the last one now
    bool recurs;
  };
  for (const Case& c :
       {Case{"once", {5}, false}, Case{"two frames of a spin", {4, 5}, false},
        Case{"five frames of a slow spin", {1, 2, 3, 4, 5}, false},
        Case{"still for eight frames", {1, 2, 3, 4, 5, 6, 7, 8}, true}, Case{"a sway comes back", {1, 2, 10}, true},
        Case{"and stays back", {1, 2, 10, 11}, true}, Case{"asked twice in a frame", {4, 5, 5}, false},
        Case{"back after a long while", {1, 300}, false}}) {
    TextureCache fresh;
    for (long f : c.frames) {
      if (f != fresh.frame()) fresh.beginFrame(f);
      fresh.held("turn");
    }
    EXPECT_EQ(fresh.recurs("turn"), c.recurs) << c.name;
  }
  TextureCache t;
  t.beginFrame(1);
  t.held("turn");
  t.beginFrame(2);
  EXPECT_FALSE(t.recurs("turn")) << "not asked for in this frame";
}

TEST_F(RenderCache, FramesThatHadToMakeSomethingAreCountedOnce) {
  cache.beginFrame(1);
  EXPECT_EQ(cache.find("pic"), 0u);
  add("pic");
  add("label");
  cache.beginFrame(2);
  EXPECT_NE(cache.find("pic"), 0u);
  EXPECT_EQ(cache.find("turn"), 0u);  // drawn from scratch: nothing made
  cache.hold("kept frame", 512);      // the renderer's own, counted only
  cache.beginFrame(3);
  EXPECT_EQ(cache.missedFrames(), 1);
}

}  // namespace

// Every shipped scene in turn, twice over, as a long session visits them:
// what the cache holds never goes past its budget, though each scene change
// meets a cache full of the last scene's pictures. The painting's page is of
// one size whatever the screen's, more than this small screen's budget: its
// scene is left out.
TEST(RenderCacheSession, AMixedRunStaysWithinTheBudget) {
  HarnessOptions o;
  o.width = 640;
  o.height = 360;
  Harness h("", o);
  pw::Renderer& r = *h.engine().renderer();
  r.setTextureBudget(size_t{3} << 20);
  std::vector<std::string> scenes;
  for (const std::string& name : pw::SceneLoader::sceneNames())
    if (name != "Game4_Paint" && pw::findResource("scenes/" + name, {".json"}).rfind(POLLYWICK_TEST_FIXTURES, 0) != 0)
      scenes.push_back(name);
  ASSERT_GT(scenes.size(), 3u);
  for (int round = 0; round < 2; ++round)
    for (const std::string& name : scenes) {
      ASSERT_TRUE(h.load(name));
      for (int f = 0; f < 24; ++f) {
        h.frame();
        r.draw(h.engine().root());
      }
      EXPECT_LE(r.cache().peakBytes(), r.cache().budget()) << name << ", round " << round + 1;
    }
}
