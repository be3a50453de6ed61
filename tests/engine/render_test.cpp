// Rendering, judged from saved screenshots: their size, a missing picture,
// accented text, the radial fill used by progress rings, banded rasterising,
// and the kept frame that must never go stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/runner/engine.h"
#include "pollywick/line.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/platform.h"
#include "pollywick/ui.h"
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
  pw::SceneTree::make(o->image);
  o->image->picture = pic;
  o->image->fit = pw::Fit::Stretch;
  return o;
}

// The pixels of the box x0..x1, y0..y1 (rows top down), row by row.
std::vector<uint8_t> boxPixels(const testutil::Picture& p, int x0, int y0, int x1, int y1) {
  std::vector<uint8_t> out;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.insert(out.end(), p.at(x, y), p.at(x, y) + 4);
  return out;
}

testutil::Picture shoot(Harness& h) {
  std::string file = (h.tempDir() / "shot.png").string();
  testutil::Picture p;
  EXPECT_TRUE(h.engine().screenshot(file));
  EXPECT_TRUE(p.load(file));
  return p;
}

TEST(Render, OnlyAGlThatRasterisesOnTheCpuCountsAsSoftware) {
  struct Case {
    const char* glRenderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa OffScreen swrast", true},
      {"Software Rasterizer", true},
      {"Apple Software Renderer", true},
      // Hardware drivers that name LLVM for their shader compiler.
      {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl", false},
      {"", false},
  };
  for (auto c : cases) EXPECT_EQ(pw::isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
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

TEST(Render, APictureThatCannotBeReadIsReportedOnce) {
  [[maybe_unused]] testutil::LibraryLeaksAllowed svgReader;  // SDL_image loses a few bytes on a file that ends early
  struct Case {
    const char* picture;
    const char* file;
    const char* why;
  } cases[] = {
      {"test/cut_short", "cut_short.svg", ""},
      // A few hundred bytes whose header claims 60000 x 60000: the decoder
      // allocated for that first (14 GB and 18 s for the PNG, 10 GB for the JPEG).
      {"test/lying_size", "lying_size.png", "claims 60000 x 60000 pixels"},
      {"test/lying_size_jpeg", "lying_size_jpeg.jpg", "claims 60000 x 60000 pixels"},
      // A bit flipped on the way, and a file cut short: ours is the only
      // line said of them, the decoder's own stays out of the log's way.
      {"test/bad_checksum", "bad_checksum.png", "damaged"},
      {"test/truncated", "truncated.png", "damaged"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    Harness h("", sized(320, 200));
    addPicture(h, "Stub", {80, 100}, {60, 60}, c.picture);
    ::testing::internal::CaptureStderr();
    h.frame();
    shoot(h);
    h.frame();
    shoot(h);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(testutil::problemsMentioning(c.file), 1);
    EXPECT_EQ(testutil::problemsMentioning(c.why), 1);
    EXPECT_EQ(said.find("libpng"), std::string::npos) << said;
  }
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
  pw::SceneTree::make(o->text);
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
    float share;         // of the whole square
    int x0, x1, y0, y1;  // where all of it must be, in file pixels
  } cases[] = {
      {0.f, true, 0.f, 100, 300, 100, 300},      {0.25f, true, 0.25f, 200, 300, 100, 200},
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

// The kept frame. Window and headless runs show the last frame again while
// nothing drawable changed, so a property the frame cache misses leaves a
// stale frame here too.
namespace {

struct Shots {
  Harness& h;
  int n = 0;
  testutil::Picture shot() {
    std::string file = (h.tempDir() / ("kept" + std::to_string(n++) + ".png")).string();
    testutil::Picture p;
    EXPECT_TRUE(h.engine().screenshot(file));
    EXPECT_TRUE(p.load(file));
    return p;
  }
  long drawn() { return h.engine().renderer()->framesDrawn(); }
};

pw::SceneObject* subject(pw::SceneObject& parent, const std::string& name, pw::Vec3 at = {160, 100, 0}) {
  auto* o = testutil::addObject(parent, name);
  o->setLocalPosition(at);
  o->setSize({120, 80});
  return o;
}

pw::Image& picture(pw::SceneObject& o, const std::string& pic = "test/solid") {
  pw::SceneTree::make(o.image);
  o.image->picture = pic;
  o.image->fit = pw::Fit::Stretch;
  return *o.image;
}

pw::Image& shape(pw::SceneObject& o, pw::Shape s) {
  pw::SceneTree::make(o.image);
  o.image->shape = s;
  o.image->color = {0.2f, 0.6f, 0.3f, 1};
  return *o.image;
}

pw::Text& label(pw::SceneObject& o, const std::string& text = "Hello") {
  o.setSize({300, 120});
  pw::SceneTree::make(o.text);
  o.text->text = text;
  o.text->outlineColor = {0, 0, 1, 1};
  return *o.text;
}

pw::LineDrawer& line(pw::SceneObject& o) {
  pw::SceneTree::make(o.line);
  o.line->points = {{60, 100, 0}, {160, 160, 0}, {260, 100, 0}};
  o.line->width = 8;
  return *o.line;
}

TEST(Render, EveryDrawablePropertyChangedAloneShowsInTheNextFrame) {
  using O = pw::SceneObject;
  struct Case {
    const char* what;
    std::function<void(O&)> setup, change;
  } cases[] = {
      {"image colour", [](O& o) { picture(o); },
       [](O& o) {
         o.image->color = {0, 0, 1, 1};
       }},
      {"image alpha", [](O& o) { picture(o); }, [](O& o) { o.image->color.a = 0.5f; }},
      {"picture", [](O& o) { picture(o); }, [](O& o) { o.image->picture = "test/wide"; }},
      {"fill amount", [](O& o) { picture(o).fillMethod = pw::FillMethod::Horizontal; },
       [](O& o) { o.image->fillAmount = 0.5f; }},
      {"fill method", [](O& o) { picture(o).fillAmount = 0.5f; },
       [](O& o) { o.image->fillMethod = pw::FillMethod::Vertical; }},
      {"fill clockwise",
       [](O& o) {
         picture(o).fillMethod = pw::FillMethod::Radial360;
         o.image->fillAmount = 0.25f;
       },
       [](O& o) { o.image->fillClockwise = false; }},
      {"corner radius", [](O& o) { shape(o, pw::Shape::RoundRect); }, [](O& o) { o.image->cornerRadius = 30; }},
      {"shadow offset", [](O& o) { picture(o); },
       [](O& o) {
         o.image->shadowOffset = {12, -12};
       }},
      {"shadow colour",
       [](O& o) {
         picture(o).shadowOffset = {12, -12};
       },
       [](O& o) {
         o.image->shadowColor = {0, 0, 0, 0.8f};
       }},
      {"shadow colour of a shape",
       [](O& o) {
         shape(o, pw::Shape::RoundRect).shadowOffset = {12, -12};
       },
       [](O& o) {
         o.image->shadowColor = {0, 0, 1, 0.18f};
       }},
      {"tiled",
       [](O& o) {
         picture(o, "test/wide").tiling = {2, 2};
       },
       [](O& o) { o.image->tiled = true; }},
      {"tiling",
       [](O& o) {
         picture(o, "test/wide").tiling = {2, 2};
         o.image->tiled = true;
       },
       [](O& o) {
         o.image->tiling = {3, 3};
       }},
      {"texture offset",
       [](O& o) {
         picture(o, "test/wide").tiling = {2, 2};
         o.image->tiled = true;
       },
       [](O& o) {
         o.image->textureOffset = {0.25f, 0};
       }},
      {"fit",
       [](O& o) {
         o.setSize({100, 100});
         picture(o, "test/wide").fit = pw::Fit::Contain;
       },
       [](O& o) { o.image->fit = pw::Fit::Cover; }},
      {"shape", [](O& o) { shape(o, pw::Shape::RoundRect); }, [](O& o) { o.image->shape = pw::Shape::Circle; }},
      {"text", [](O& o) { label(o); }, [](O& o) { o.text->text = "Help"; }},
      {"text colour", [](O& o) { label(o); },
       [](O& o) {
         o.text->color = {1, 0, 0, 1};
       }},
      {"font size", [](O& o) { label(o); }, [](O& o) { o.text->fontSize = 30; }},
      {"alignment", [](O& o) { label(o); }, [](O& o) { o.text->align = pw::TextAlign::Left; }},
      {"outline", [](O& o) { label(o); }, [](O& o) { o.text->outline = 4; }},
      {"outline colour", [](O& o) { label(o).outline = 4; },
       [](O& o) {
         o.text->outlineColor = {1, 0, 0, 1};
       }},
      {"wrap", [](O& o) { label(o, "Hello there, my friend").wrap = false; }, [](O& o) { o.text->wrap = true; }},
      {"line points", [](O& o) { line(o); },
       [](O& o) {
         o.line->points[1] = {160, 60, 0};
       }},
      {"line colour", [](O& o) { line(o); },
       [](O& o) {
         o.line->color = {1, 0, 0, 1};
       }},
      {"line width", [](O& o) { line(o); }, [](O& o) { o.line->width = 20; }},
      {"line loop", [](O& o) { line(o); }, [](O& o) { o.line->loop = true; }},
      {"particles",
       [](O& o) {
         o.setSize({320, 200});
         pw::SceneTree::make(o.particles);
         o.particles->emitFromTop = false;
       },
       [](O& o) {
         o.particles->play();
         o.particles->update(o, 0.1f);
       }},
      {"position", [](O& o) { picture(o); },
       [](O& o) {
         o.setLocalPosition({180, 100, 0});
       }},
      {"rotation", [](O& o) { picture(o); }, [](O& o) { o.setLocalRotation(30); }},
      {"scale", [](O& o) { picture(o); },
       [](O& o) {
         o.setLocalScale({1.5f, 1.5f, 1});
       }},
      {"a parent's move", [](O& o) { picture(*subject(o, "Child", {})); },
       [](O& o) {
         o.setLocalPosition({180, 110, 0});
       }},
      {"size", [](O& o) { picture(o); },
       [](O& o) {
         o.setSize({160, 80});
       }},
      {"pivot", [](O& o) { picture(o); },
       [](O& o) {
         o.setPivot({0, 0});
       }},
      {"active", [](O& o) { picture(o); }, [](O& o) { o.setActive(false); }},
      {"a child's active", [](O& o) { picture(*subject(o, "Child", {})); }, [](O& o) { o.child(0)->setActive(false); }},
      {"drawing order",
       [](O& o) {
         picture(*subject(o, "Red", {}));
         picture(*subject(o, "Blue", {20, 0, 0})).color = {0, 0, 1, 1};
       },
       [](O& o) { o.child(1)->setSiblingIndex(0); }},
  };
  Harness h("", sized(320, 200));
  Shots shots{h};
  int n = 0;
  pw::SceneObject* previous = nullptr;
  for (const Case& c : cases) {
    if (previous) previous->setActive(false);
    pw::SceneObject* o = subject(h.engine().root(), "Subject" + std::to_string(n++));
    c.setup(*o);
    testutil::Picture before = shots.shot();
    long drawn = shots.drawn();
    EXPECT_EQ(shots.shot().rgba, before.rgba) << c.what;
    EXPECT_EQ(shots.drawn(), drawn) << c.what << ": an unchanged frame is shown again, not drawn";
    c.change(*o);
    EXPECT_NE(shots.shot().rgba, before.rgba) << c.what << ": the frame shown is stale";
    previous = o;
  }
}

TEST(Render, MovingThingsAreDrawnEveryFrameAndTheToastOverTheKeptFrame) {
  Harness h("", sized(320, 200));
  Shots shots{h};
  auto* o = subject(h.engine().root(), "Confetti");
  o->setSize({320, 200});
  pw::SceneTree::make(o->particles);
  o->particles->emitFromTop = false;
  o->particles->pictures = {"test/solid"};
  o->particles->play();
  h.advance(0.25);
  o->particles->stop();
  ASSERT_FALSE(o->particles->particles().empty());
  testutil::Picture air = shots.shot();
  EXPECT_GT(air.count(testutil::reddish), 50) << "particle pictures are drawn";
  long drawn = shots.drawn();
  for (int i = 0; i < 4; ++i) shots.shot();  // long enough to be drawn straight to the output
  EXPECT_EQ(shots.drawn(), drawn + 4) << "particles in the air: every frame is drawn";
  o->particles->clear();
  testutil::Picture clear = shots.shot();
  EXPECT_EQ(clear.count(testutil::reddish), 0);

  // The toast comes and goes over an unchanged scene.
  drawn = shots.drawn();
  pw::platform().toast("Hello", 0.5f);
  h.frame();
  EXPECT_NE(shots.shot().rgba, clear.rgba) << "the toast shows";
  h.advance(1.0);
  EXPECT_EQ(shots.shot().rgba, clear.rgba) << "the toast is gone";
  // Drawn straight to the output while it moved, the still scene is drawn
  // once more, to be kept under the toast.
  EXPECT_LE(shots.drawn(), drawn + 1) << "the scene under it was not drawn again frame by frame";
}

// A window shown again after it was covered, or a cache dropped, must be
// drawn afresh even when the scene is still, also after it moved and was
// drawn straight to the output.
TEST(Render, AForgottenFrameIsDrawnAgainEvenAfterMotion) {
  Harness h("", sized(320, 200));
  Shots shots{h};
  auto* o = subject(h.engine().root(), "Mover");
  picture(*o);
  for (int i = 0; i < 5; ++i) {
    o->setLocalPosition({100.f + 10.f * static_cast<float>(i), 100, 0});
    shots.shot();
  }
  shots.shot();
  long drawn = shots.drawn();
  shots.shot();
  EXPECT_EQ(shots.drawn(), drawn) << "still: shown again, not drawn";
  h.engine().renderer()->forgetFrame();
  shots.shot();
  EXPECT_EQ(shots.drawn(), drawn + 1) << "forgotten: drawn again";
}

// A turned picture is kept for each turn it comes back to (a swaying one),
// and looks the same whether kept or not; one that spins on keeps nothing.
TEST(Render, ATurnedPictureLooksTheSameEachTimeItTakesATurn) {
  Harness h("", sized(320, 200));
  Shots shots{h};
  pw::Renderer& r = *h.engine().renderer();
  auto* weed = subject(h.engine().root(), "Weed");
  weed->setSize({150, 90});
  picture(*weed, "test/ring");
  std::vector<uint8_t> seen[2];
  size_t before = 0;
  for (int i = 0; i < 8; ++i) {
    weed->setLocalRotation(i % 2 ? 12.f : -9.f);
    std::vector<uint8_t> now = shots.shot().rgba;
    if (i == 0) before = r.cachedTextures();  // the picture itself
    if (seen[i % 2].empty())
      seen[i % 2] = now;
    else
      EXPECT_EQ(now, seen[i % 2]) << "sway " << i;
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_LE(r.cachedTextures(), before + 2) << "one kept for each of the two turns";
  const size_t swaying = r.cachedTextures();
  for (int i = 0; i < 40; ++i) {
    weed->setLocalRotation(20.f + 0.7f * static_cast<float>(i));
    shots.shot();
  }
  EXPECT_EQ(r.cachedTextures(), swaying) << "a spin keeps none of its turns";
}

// What has held still at the bottom of the drawing order is kept in a base
// layer that later frames start from: frames drawn over it must look exactly
// like frames drawn from scratch, also where a moving opaque lid uncovers what
// it hid, and when the bottom itself changes or leaves.
TEST(Render, FramesDrawnOverTheKeptBaseLookAsIfDrawnAfresh) {
  // The same scene twice: one drawn as frames go, one drawn afresh each time.
  struct Scene {
    Harness h{"", sized(320, 200)};
    Shots shots{h};
    pw::SceneObject *back, *sheet, *lid;
    Scene() {
      back = subject(h.engine().root(), "Back");
      back->setSize({320, 200});
      picture(*back);
      sheet = subject(h.engine().root(), "Sheet");
      sheet->setSize({320, 200});
      picture(*sheet, "test/ring");
      lid = subject(h.engine().root(), "Lid", {160, 300, 0});
      lid->setSize({320, 320});  // square, as its picture: opaque all over; the bottom 60 rows on screen
      picture(*lid).color = {0.2f, 0.3f, 1, 1};  // opaque: it hides a whole band of the back
    }
  } kept, fresh;
  int step = 0;
  // The lid trembles over the top edge while the base is made, then slides off it.
  auto frames = [&](int n, const char* what, bool tremble = false) {
    for (int i = 0; i < n; ++i, ++step) {
      float y = tremble ? 300.f + static_cast<float>(step % 2) * 2 : 300.f + 9.f * static_cast<float>(i + 1);
      for (Scene* sc : {&kept, &fresh}) sc->lid->setLocalPosition({160, y, 0});
      fresh.h.engine().renderer()->forgetFrame();
      if (kept.shots.shot().rgba != fresh.shots.shot().rgba) ADD_FAILURE() << what << ", frame " << i;
    }
  };
  frames(8, "the base made", true);
  frames(8, "over the base");
  // The lid has gone off the screen: nothing on it changes, nothing is drawn.
  EXPECT_LT(kept.h.engine().renderer()->pixelStats().last, 0.01);
  for (Scene* sc : {&kept, &fresh}) sc->back->image->color = {0.9f, 1, 0.6f, 1};
  frames(6, "the back changed");
  for (Scene* sc : {&kept, &fresh}) sc->sheet->setActive(false);
  frames(6, "the sheet gone");
}

// A see-through picture drawn at another size than its rasterised one is
// scaled once into a texture of its own when it keeps that size; tinted and
// shadowed, upright, turned or mirrored, it must look exactly as when scaled
// at each draw. One that keeps changing size makes none.
TEST(Render, APictureThatKeepsItsSizeLooksTheSameScaledOnce) {
  struct Case {
    float degrees, scaleX;
  } cases[] = {{0, 1}, {20, 1}, {-7, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE("turned " + std::to_string(k.degrees) + ", scale " + std::to_string(k.scaleX));
    Harness h("", sized(320, 200));
    Shots shots{h};
    pw::Renderer& r = *h.engine().renderer();
    auto* ring = subject(h.engine().root(), "Ring");
    ring->setSize({150, 90});  // rasterised at 160x96
    ring->setLocalRotation(k.degrees);
    ring->setLocalScale({k.scaleX, 1, 1});
    pw::Image& img = picture(*ring, "test/ring");
    img.color = {0.8f, 1, 0.7f, 1};
    img.shadowOffset = {0, -8};
    img.shadowColor = {0, 0, 0, 0.25f};
    auto* mover = subject(h.engine().root(), "Mover", {20, 20, 0});
    mover->setSize({20, 20});
    picture(*mover);
    // The ring's box with its shadow, away from the mover.
    auto ringPixels = [](const testutil::Picture& p) { return boxPixels(p, 60, 20, 260, 180); };
    std::vector<uint8_t> first = ringPixels(shots.shot());
    size_t textures = r.cachedTextures();
    for (int i = 0; i < 4; ++i) {
      mover->setLocalPosition({20.f + static_cast<float>(i), 20, 0});
      r.forgetFrame();  // the ring drawn in each frame, not only where the mover was
      EXPECT_EQ(ringPixels(shots.shot()), first) << "frame " << i;
    }
    const size_t steady = r.cachedTextures();
    EXPECT_LE(steady, textures + 4) << "tinted once and scaled once, for the picture and its shadow";

    for (int i = 0; i < 6; ++i) {
      ring->setSize({150.f + 1.5f * static_cast<float>(i), 90});
      shots.shot();
    }
    EXPECT_EQ(r.cachedTextures(), steady) << "a size that never holds is scaled at each draw";
  }
}

// A picture growing through sizes it has not been rasterised at is drawn for
// one frame from the nearest size it has, while its own is rasterised; it
// appears whole on its first frame, ends exactly as if drawn at its last size
// from the start, even when the scene stops changing, and a run repeats.
TEST(Render, APictureGrowingInATweenEndsAtItsOwnRasterisation) {
  auto pixels = [](const testutil::Picture& p) { return boxPixels(p, 0, 0, 320, 200); };
  auto grow = [&](std::vector<std::vector<uint8_t>>& shots) {
    Harness h("", sized(320, 200));
    Shots s{h};
    auto* ring = subject(h.engine().root(), "Ring");
    ring->setSize({60, 36});
    picture(*ring, "test/ring");
    for (int i = 0; i <= 8; ++i) {
      h.frame();
      ring->setSize({60.f + 25 * static_cast<float>(i), 36.f + 15 * static_cast<float>(i)});
      testutil::Picture p = s.shot();
      // On the ring's right side, past the end of its cross.
      const uint8_t* edge = p.at(160 + static_cast<int>(0.4f * (60 + 25 * i)), 100);
      EXPECT_GT(edge[2], edge[0] + 40) << "the ring shows on frame " << i;
      shots.push_back(pixels(p));
    }
    h.frame();
    shots.push_back(pixels(s.shot()));  // nothing changed
    h.frame();
    shots.push_back(pixels(s.shot()));
  };
  std::vector<std::vector<uint8_t>> first, again;
  grow(first);
  grow(again);
  EXPECT_EQ(first, again) << "the same frames, the same pictures";

  Harness h("", sized(320, 200));
  Shots s{h};
  auto* ring = subject(h.engine().root(), "Ring");
  ring->setSize({260, 156});
  picture(*ring, "test/ring");
  s.shot();
  std::vector<uint8_t> exact = pixels(s.shot());
  EXPECT_NE(first[8], exact) << "the last step of the growth drew a stand-in";
  EXPECT_EQ(first[9], exact) << "the next frame draws its own size";
  EXPECT_EQ(first[10], exact);
}

}  // namespace

namespace {

// Confetti flies over the result layer's picture, never over its buttons.
TEST(Render, AnOverlayDrawnBeforeAChildLeavesThatChildOnTop) {
  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "before Buttons" : "over everything");
    Harness h("", sized(320, 200));
    auto* layer = testutil::addObject(h.engine().root(), "Layer");
    layer->setLocalPosition({160, 100, 0});
    layer->setSize({320, 200});
    auto square = [&](const char* name, float x) {
      auto* o = testutil::addObject(*layer, name);
      o->setLocalPosition({x, 0, 0});
      o->setSize({120, 160});
      pw::SceneTree::make(o->image);
      o->image->shape = pw::Shape::RoundRect;
      o->image->color = {0, 0, 1, 1};
    };
    square("Picture", -80);
    square("Buttons", 80);
    pw::SceneTree::make(layer->particles);
    pw::ParticleOverlay& fx = *layer->particles;
    fx.emitFromTop = false;
    fx.rate = 4000;
    fx.sizeMin = fx.sizeMax = 30;
    fx.colors = {{1, 0, 0, 1}};
    if (before) fx.drawBefore = "Buttons";
    fx.play();
    h.advance(0.1);
    ASSERT_GT(fx.particles().size(), 100u);
    testutil::Picture p = shoot(h);
    // File rows run top down; both squares span rows 20..180.
    auto redIn = [&](int x0, int x1) {
      int n = 0;
      for (int y = 30; y < 170; ++y)
        for (int x = x0; x < x1; ++x) n += testutil::reddish(p.at(x, y));
      return n;
    };
    EXPECT_GT(redIn(30, 130), 200) << "confetti over the picture";
    if (before)
      EXPECT_EQ(redIn(190, 290), 0) << "the buttons stay clear";
    else
      EXPECT_GT(redIn(190, 290), 200);
  }
}

}  // namespace

namespace {

// Tiles keep the picture's proportions unless asked to stretch: a tall
// rectangle gets more rows of the same tile, not one tall tile.
TEST(Render, TiledPicturesKeepTheirProportionsUnlessStretched) {
  struct Case {
    pw::Fit fit;
    int rows;
  } cases[] = {{pw::Fit::Cover, 4}, {pw::Fit::Contain, 4}, {pw::Fit::Stretch, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fit));
    Harness h("", sized(200, 400));
    // test/wide is 2:1, its big white circle a third of the way across, cut
    // in two by a black bar.
    pw::SceneObject* o = addPicture(h, "Water", {100, 200}, {200, 400}, "test/wide");
    o->image->tiled = true;
    o->image->tiling = {1, 1};
    o->image->fit = c.fit;
    h.frame();
    testutil::Picture p = shoot(h);
    int runs = 0;
    bool white = false;
    for (int y = 0; y < p.h; ++y) {
      bool now = p.at(58, y)[0] > 200;
      runs += now && !white;
      white = now;
    }
    EXPECT_EQ(runs, 2 * c.rows) << "the circle, cut by the picture's black bar, once a tile";
  }
}

}  // namespace

namespace {

// Rounded shapes come from textures made once for their look: what they show
// (corners, shadow, see-through over the shadow) and how many are kept.
pw::SceneObject* addShape(Harness& h, const std::string& name, pw::Vec2 at, pw::Vec2 size, pw::Shape s) {
  auto* o = testutil::addObject(h.engine().root(), name);
  o->setLocalPosition({at.x, at.y, 0});
  o->setSize(size);
  shape(*o, s).color = {0, 0, 1, 1};
  return o;
}

void render(Harness& h) {
  h.frame();
  h.engine().render();
}

bool bluish(const uint8_t* p) { return p[2] > 200 && p[0] < 80 && p[1] < 80; }
bool background(const uint8_t* p) { return p[0] > 240 && p[1] > 235 && p[2] > 225; }

TEST(Render, ShapesShowTheirCornersAndShadows) {
  Harness h("", sized(320, 200));
  // File rows run top down: the rectangle spans x 60..260, rows 50..150.
  pw::SceneObject* o = addShape(h, "Card", {160, 100}, {200, 100}, pw::Shape::RoundRect);
  o->image->cornerRadius = 40;
  o->image->shadowOffset = {0, -20};
  o->image->shadowColor = {1, 0, 0, 1};
  render(h);
  testutil::Picture p = shoot(h);
  EXPECT_TRUE(bluish(p.at(160, 100)));
  EXPECT_TRUE(bluish(p.at(62, 100))) << "the straight edge reaches the box";
  EXPECT_TRUE(background(p.at(63, 53))) << "the corner is rounded off";
  EXPECT_TRUE(bluish(p.at(75, 65))) << "inside the corner's arc";
  EXPECT_TRUE(testutil::reddish(p.at(160, 160))) << "the shadow below";
  EXPECT_TRUE(background(p.at(160, 40))) << "no shadow above";

  // See-through, the shadow shows through the shape where they overlap.
  o->image->color.a = 0.5f;
  render(h);
  p = shoot(h);
  const uint8_t* both = p.at(160, 140);
  EXPECT_GT(both[0], 100);
  EXPECT_GT(both[2], 100);

  pw::SceneObject* c = addShape(h, "Dot", {40, 40}, {40, 40}, pw::Shape::Circle);
  render(h);
  p = shoot(h);
  EXPECT_TRUE(bluish(p.at(40, 160)));
  EXPECT_TRUE(background(p.at(22, 142))) << "a circle leaves its box's corners";
  (void)c;
}

TEST(Render, AShapeTextureIsMadeOncePerLookAndNoneForEachSizeOfATween) {
  Harness h("", sized(640, 480));
  pw::Renderer& r = *h.engine().renderer();
  pw::SceneObject* o = addShape(h, "Card", {320, 240}, {200, 120}, pw::Shape::RoundRect);
  o->image->cornerRadius = 30;
  render(h);
  EXPECT_EQ(r.cachedTextures(), 0u) << "kept only once its look has held for two frames";
  r.forgetFrame();
  render(h);
  size_t base = r.cachedTextures();
  EXPECT_EQ(base, 1u);
  // Moving it, or fading it, reuses its texture.
  for (int i = 0; i < 10; ++i) {
    o->setLocalPosition({300.f + 3 * i, 240, 0});
    o->image->color.a = 1 - 0.05f * i;
    render(h);
  }
  EXPECT_EQ(r.cachedTextures(), base);
  o->image->color = {1, 0, 0, 1};
  render(h);
  EXPECT_EQ(r.cachedTextures(), base) << "another colour is another look, drawn from a texture of its own at first";
  r.forgetFrame();
  render(h);
  EXPECT_EQ(r.cachedTextures(), base + 1);
  // A shape that grows every frame keeps none of its sizes: each is made for its draw alone.
  o->image->shadowOffset = {0, -8};
  for (int i = 0; i < 20; ++i) {
    o->setSize({400.f + 2 * i, 400.f + 2 * i});
    render(h);
  }
  EXPECT_EQ(r.cachedTextures(), base + 1);
  // Held for a second frame, it is kept.
  r.forgetFrame();
  render(h);
  EXPECT_EQ(r.cachedTextures(), base + 2);
}

// A see-through panel drawn again and again while something else moves gets
// its alpha baked into a texture of its own: it must look as it did when
// drawn with the alpha at each draw, give or take the blend's rounding. Each
// frame is drawn whole here, so the panel is drawn in each.
TEST(Render, ASeeThroughShapeHoldingStillLooksTheSameWhileOthersMove) {
  Harness h("", sized(320, 200));
  Shots shots{h};
  pw::Renderer& r = *h.engine().renderer();
  addShape(h, "Under", {160, 100}, {300, 180}, pw::Shape::RoundRect);
  pw::SceneObject* panel = addShape(h, "Panel", {160, 100}, {240, 120}, pw::Shape::RoundRect);
  panel->image->cornerRadius = 30;
  panel->image->color = {1, 0.5f, 0, 0.6f};
  pw::SceneObject* mover = addShape(h, "Mover", {20, 20}, {20, 20}, pw::Shape::Circle);
  auto panelPixels = [](const testutil::Picture& p) { return boxPixels(p, 36, 36, 284, 164); };
  std::vector<uint8_t> first = panelPixels(shots.shot());
  size_t textures = 0;
  for (int i = 1; i <= 4; ++i) {
    mover->setLocalPosition({20.f + 3 * static_cast<float>(i), 20, 0});
    r.forgetFrame();
    std::vector<uint8_t> now = panelPixels(shots.shot());
    int worst = 0;
    for (size_t k = 0; k < now.size(); ++k) worst = std::max(worst, std::abs(now[k] - first[k]));
    EXPECT_LE(worst, 4) << "frame " << i;
    if (i == 1) textures = r.cachedTextures();  // the panel with its alpha among them, from its second frame
  }
  EXPECT_EQ(r.cachedTextures(), textures) << "the panel with its alpha, made once";
}

// Pixels drawn count each draw's destination clipped to the screen, in
// screens; an unchanged frame is not drawn and counts nothing, and one shown
// again under the toast costs the toast alone: the output keeps the rest.
TEST(Render, PixelsDrawnAreCountedInScreens) {
  Harness h("", sized(320, 200));
  addPicture(h, "Half", {80, 100}, {160, 200}, "test/solid");
  addPicture(h, "Beyond", {320, 100}, {160, 200}, "test/solid");  // half of it off screen
  render(h);
  pw::PixelStats s = h.engine().renderer()->pixelStats();
  // The clear and the two pictures' visible halves.
  EXPECT_NEAR(s.last, 1 + 0.5 + 0.25, 0.02);
  EXPECT_EQ(s.frames, 1);
  render(h);
  EXPECT_EQ(h.engine().renderer()->pixelStats().frames, 1);
  pw::platform().toast("Hi", 0.5f);
  render(h);
  s = h.engine().renderer()->pixelStats();
  EXPECT_EQ(s.frames, 2);
  EXPECT_GT(s.last, 0.05);
  EXPECT_LT(s.last, 0.5);
  EXPECT_NEAR(s.most, 1.75, 0.02);
}

}  // namespace

// The most any channel of any pixel differs by.
int worstApart(const testutil::Picture& a, const testutil::Picture& b) {
  if (a.rgba.size() != b.rgba.size()) return 256;
  int worst = 0;
  for (size_t k = 0; k < a.rgba.size(); ++k) worst = std::max(worst, std::abs(a.rgba[k] - b.rgba[k]));
  return worst;
}

// Where only parts of the screen change, only those are drawn again: each
// frame so drawn must look like the same frame drawn whole (give or take the
// blend's rounding of a see-through shape drawn with its alpha baked in), whatever
// moved (a picture, a turned one, a label whose text changes, a shape with
// its shadow, a line, particles, something leaving the screen), and a small
// change must draw a small part of the screen.
TEST(Render, FramesDrawnWhereTheyChangedLookAsIfDrawnAfresh) {
  Harness h("", sized(480, 320));
  Shots shots{h};
  pw::SceneObject& root = h.engine().root();
  auto* back = subject(root, "Back", {240, 160, 0});
  back->setSize({480, 320});
  picture(*back);
  auto* ring = subject(root, "Ring", {60, 60, 0});
  ring->setSize({90, 90});
  picture(*ring, "test/ring");
  auto* turned = subject(root, "Turned", {360, 220, 0});
  picture(*turned, "test/wide").color = {1, 0.8f, 0.8f, 0.9f};
  auto* label = subject(root, "Label", {240, 280, 0});
  label->setSize({0, 0});  // as wide as its text
  pw::SceneTree::make(label->text);
  label->text->fontSize = 28;
  auto* card = subject(root, "Card", {120, 200, 0});
  card->setSize({80, 50});
  shape(*card, pw::Shape::RoundRect).cornerRadius = 12;
  card->image->shadowOffset = {6, -6};
  card->image->shadowColor = {0, 0, 0, 0.4f};
  auto* line = subject(root, "Line", {});
  pw::SceneTree::make(line->line);
  line->line->width = 10;
  line->line->color = {0.1f, 0.2f, 0.9f, 1};
  auto* stars = subject(root, "Stars", {300, 120, 0});
  stars->setSize({120, 60});
  pw::SceneTree::make(stars->particles);
  stars->particles->lifetime = 0.5f;
  stars->particles->rate = 40;
  stars->particles->play();
  shots.shot();
  for (int i = 0; i < 24; ++i) {
    const float t = static_cast<float>(i);
    ring->setLocalPosition({60 + 17 * t, 60 + 7 * t, 0});  // off the right edge by the end
    turned->setLocalRotation(std::sin(t / 3) * 12);
    label->text->text = std::to_string(i * 7) + (i % 3 ? " apples" : " pears");
    card->setLocalPosition({120 + 3 * t, 200 - 2 * t, 0});
    card->image->color.a = i < 12 ? 1 : 1 - (t - 12) / 14;
    line->line->points = {{40, 40 + 5 * t, 0}, {200 - 4 * t, 120, 0}, {260, 30 + 3 * t, i % 5 ? 0.f : -10.f}};
    if (i == 18) stars->particles->stop();
    h.frame();
    const testutil::Picture part = shots.shot();
    h.engine().renderer()->forgetFrame();
    const testutil::Picture whole = shots.shot();
    EXPECT_LE(worstApart(part, whole), 4) << "frame " << i;
  }
  // One small thing moving: a small part drawn, and the same pixels as a whole frame.
  for (pw::SceneObject* o : {turned, label, card, line, stars}) o->setActive(false);
  shots.shot();
  ring->setLocalPosition({100, 100, 0});
  const testutil::Picture part = shots.shot();
  EXPECT_LT(h.engine().renderer()->pixelStats().last, 0.25);
  h.engine().renderer()->forgetFrame();
  EXPECT_LE(worstApart(part, shots.shot()), 4);
}

// Where most of the screen moves by whole pixels, last frame's pixels are
// moved and only what came in, and what did not move with them, is drawn:
// the frame must look as if drawn afresh, whether a picture with its children
// rolls down under a still bar and label, or a tiled picture slides by its
// offset, a part of a pixel some frames and none others.
TEST(Render, ScrolledFramesLookAsIfDrawnAfresh) {
  struct Case {
    const char* name;
    bool tiled;
  };
  for (const Case& c : {Case{"rolling", false}, Case{"sliding", true}}) {
    Harness h("", sized(480, 320));
    Shots shots{h};
    pw::SceneObject& root = h.engine().root();
    auto* back = subject(root, "Back", {240, 160, 0});
    back->setSize({480, c.tiled ? 320.f : 720.f});
    picture(*back, "test/wide");
    if (c.tiled) {
      back->image->tiled = true;
      back->image->tiling = {4, 2};
      back->image->textureOffset = {0.3f / 120, 0};  // the tiles as they fall from here on
    }
    auto* ring = subject(*back, "Ring", {-120, 40, 0});
    ring->setSize({90, 90});
    picture(*ring, "test/ring");
    auto* bar = subject(root, "Bar", {240, 290, 0});
    bar->setSize({300, 30});
    shape(*bar, pw::Shape::RoundRect).cornerRadius = 10;
    auto* score = subject(root, "Score", {400, 40, 0});
    label(*score, "12 m").fontSize = 30;
    shots.shot();
    for (int i = 0; i < 12; ++i) {
      const float t = static_cast<float>(i + 1);
      if (c.tiled) {
        back->image->textureOffset = {(0.3f + t * 2.4f) / 120, 0};
        ring->setLocalPosition({-120 + 30 * t, 40, 0});  // not with the tiles
      } else {
        back->setLocalPosition({240, 160 - 4 * t, 0});
      }
      h.frame();
      const testutil::Picture part = shots.shot();
      const double drawn = h.engine().renderer()->pixelStats().last;
      h.engine().renderer()->forgetFrame();
      EXPECT_LE(worstApart(part, shots.shot()), 4) << c.name << " frame " << i;
      EXPECT_LT(drawn, 0.6) << c.name << " frame " << i;
    }
  }
}

// All the renderer keeps stays within the cache's budget: pictures no longer
// drawn go first when new ones need room, and a picture let go (with the
// copies made from it) is made again, looking as it did.
TEST(Render, WhatIsKeptStaysWithinTheBudgetAndComesBackTheSame) {
  Harness h("", sized(320, 200));
  Shots shots{h};
  pw::Renderer& r = *h.engine().renderer();
  r.setTextureBudget(size_t{600} << 10);
  auto* ring = subject(h.engine().root(), "Ring", {160, 100, 0});
  ring->setSize({150, 90});
  ring->setLocalRotation(10);  // turned: its pixels and a turned copy are kept too
  picture(*ring, "test/ring").color = {0.8f, 1, 0.7f, 1};
  const testutil::Picture first = shots.shot();
  shots.shot();
  // The ring at other sizes, each held for a few frames: more than the budget holds.
  for (int i = 1; i <= 12; ++i) {
    ring->setSize({150.f + 12.f * static_cast<float>(i), 90.f + 8.f * static_cast<float>(i)});
    for (int k = 0; k < 3; ++k) {
      r.forgetFrame();
      shots.shot();
    }
    EXPECT_LE(r.cache().bytes(), r.cache().budget() + size_t{320} * 200 * 4) << "size " << i;  // the scratch besides
  }
  EXPECT_GT(r.cache().peakBytes(), size_t{300} << 10);
  // Back at its first size, let go meanwhile: rasterised again (the size it
  // had stands in for that one frame), then as it was.
  ring->setSize({150, 90});
  shots.shot();
  r.forgetFrame();
  EXPECT_LE(worstApart(first, shots.shot()), 0);
}
