// Rendering, judged from saved screenshots: their size, a missing picture,
// accented text and the radial fill used by progress rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

HarnessOptions sized(int w, int h) {
  HarnessOptions o;
  o.width = w;
  o.height = h;
  return o;
}

pw::SceneObject* addPicture(Harness& h, const std::string& name, pw::Vec2 at, pw::Vec2 size, const std::string& pic) {
  auto* o = testutil::addObject(h.engine().root(), name);
  o->setLocalPosition({at.x, at.y, 0});
  o->setSize(size);
  o->image = std::make_unique<pw::Image>();
  o->image->picture = pic;
  o->image->fit = pw::Fit::Stretch;
  return o;
}

testutil::Picture shoot(Harness& h) {
  std::string file = (h.tempDir() / "shot.png").string();
  testutil::Picture p;
  EXPECT_TRUE(h.engine().screenshot(file));
  EXPECT_TRUE(p.load(file));
  return p;
}

TEST(Render, AScreenshotIsAPictureOfTheScreenSize) {
  Harness h("", sized(320, 200));
  addPicture(h, "Red", {160, 100}, {40, 40}, "test/solid");
  h.frame();
  testutil::Picture p = shoot(h);
  EXPECT_EQ(p.w, 320);
  EXPECT_EQ(p.h, 200);
  // y is up in the scene and down in the file: a square low on screen is low in the file.
  h.object("Red")->setLocalPosition({160, 30, 0});
  p = shoot(h);
  EXPECT_TRUE(testutil::reddish(p.at(160, 200 - 30)));
  EXPECT_FALSE(testutil::reddish(p.at(160, 200 - 170)));

  h.engine().resize(200, 120);
  h.frame();
  p = shoot(h);
  EXPECT_EQ(p.w, 200);
  EXPECT_EQ(p.h, 120);
  EXPECT_FALSE(h.engine().screenshot((h.tempDir() / "no-such-folder" / "x.png").string()));
}

TEST(Render, AMissingPictureIsReportedOnceAndTheRestStillDraws) {
  Harness h("", sized(320, 200));
  addPicture(h, "Ghost", {80, 100}, {60, 60}, "test/no_such_picture");
  addPicture(h, "Red", {240, 100}, {60, 60}, "test/solid");
  h.frame();
  testutil::Picture p = shoot(h);
  shoot(h);
  EXPECT_EQ(testutil::problemsMentioning("images/test/no_such_picture"), 1);
  EXPECT_GT(p.count(testutil::reddish, 210, 70, 270, 130), 3000);
}

struct Ink {
  int pixels = 0, left = 1 << 30, right = -1;
  int width() const { return right - left + 1; }
};

Ink inkOf(const std::string& text) {
  Harness h("", sized(640, 240));
  auto* o = testutil::addObject(h.engine().root(), "Label");
  o->setLocalPosition({320, 120, 0});
  o->setSize({600, 200});
  o->text = std::make_unique<pw::Text>();
  o->text->text = text;
  o->text->fontSize = 80;
  h.frame();
  testutil::Picture p = shoot(h);
  Ink ink;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.at(x, y)[0] < 160) {
        ++ink.pixels;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

TEST(Render, AccentedTextDrawsItsMarksWithoutExtraLetters) {
  Ink plain = inkOf("Nao"), accented = inkOf("Não");
  ASSERT_GT(plain.pixels, 500);
  EXPECT_GT(accented.pixels, plain.pixels) << "the tilde adds ink";
  // Read as UTF-8, "ã" is one letter: no wider than "a" by much.
  EXPECT_NEAR(accented.width(), plain.width(), plain.width() * 0.1);

  Ink bien = inkOf("BIEN HECHO!"), exclaimed = inkOf("¡BIEN HECHO!");
  ASSERT_GT(bien.pixels, 500);
  EXPECT_GT(exclaimed.pixels, bien.pixels);
  EXPECT_LT(exclaimed.width(), bien.width() * 1.12);
}

TEST(Render, RadialFillCoversItsShareClockwiseFromTwelve) {
  struct Case {
    float fill;
    bool clockwise;
    float share;       // of the whole square
    int x0, x1, y0, y1;  // where all of it must be, in file pixels
  } cases[] = {
      {0.f, true, 0.f, 100, 300, 100, 300},     {0.25f, true, 0.25f, 200, 300, 100, 200},
      {0.25f, false, 0.25f, 100, 200, 100, 200}, {0.5f, true, 0.5f, 200, 300, 100, 300},
      {1.f, true, 1.f, 100, 300, 100, 300},
  };
  for (auto c : cases) {
    Harness h("", sized(400, 400));
    auto* ring = addPicture(h, "Ring", {200, 200}, {200, 200}, "test/solid");
    ring->image->fillMethod = pw::FillMethod::Radial360;
    ring->image->fillAmount = c.fill;
    ring->image->fillClockwise = c.clockwise;
    h.frame();
    testutil::Picture p = shoot(h);
    int all = p.count(testutil::reddish);
    int inside = p.count(testutil::reddish, c.x0, c.y0, c.x1, c.y1);
    EXPECT_NEAR(all, c.share * 40000, 1200) << "fill " << c.fill;
    EXPECT_EQ(inside, all) << "fill " << c.fill << (c.clockwise ? " clockwise" : " anticlockwise");
  }
}

}  // namespace

namespace {

// A large picture is rasterised in bands on several cores; put together they
// must be the picture rasterised whole, without seams or shifted rows. Only
// circles and upright rectangles here: a long slanted edge drifts by up to a
// pixel over its length in a whole rasterisation, and a band starts it afresh.
TEST(Render, ALargePictureLooksTheSameRasterisedInBands) {
  Harness h("", sized(1024, 512));
  addPicture(h, "Wide", {512, 256}, {1024, 512}, "test/wide");
  h.frame();
  testutil::Picture shot = shoot(h);

  std::string file = std::string(POLLYWICK_TEST_FIXTURES) + "/images/test/wide.svg";
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  ASSERT_NE(rw, nullptr);
  SDL_Surface* whole = IMG_LoadSizedSVG_RW(rw, 1024, 512);
  SDL_RWclose(rw);
  ASSERT_NE(whole, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(whole);
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(shot.w, rgba->w);
  ASSERT_EQ(shot.h, rgba->h);
  int off = 0;
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x) {
      const uint8_t* a = shot.at(x, y);
      const uint8_t* b = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 24) {
          ++off;
          break;
        }
    }
  SDL_FreeSurface(rgba);
  EXPECT_EQ(off, 0) << "pixels that differ from the whole picture";
}

}  // namespace
