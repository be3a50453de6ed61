// Connect the dots through the headless runner: a play of three levels to the
// win layer across the wrap from the last level to the first, touches out of
// order, the help button, the stored level out of range, where points and
// pictures are drawn, and a resized window. (A point template without its
// label is a row of the scene loader's table of broken scenes.)
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "games/drawing/dots/DotLevels.h"
#include "games/drawing/unir/Game8_Unir.h"
#include "pollywick/animator.h"
#include "pollywick/body.h"
#include "pollywick/line.h"
#include "pollywick/object.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

constexpr double kFrame = 1.0 / 64.0;
const std::string kScene = "Game8_Unir";
const std::string kWin = "Canvas/WinLayer";
const std::string kKey = "GAME8_UNIR";

HarnessOptions sized(int w, int h) {
  HarnessOptions o;
  o.width = w;
  o.height = h;
  o.seed = 8;
  return o;
}

// The scene started with a stored level (none when 0 is not wanted: see `store`).
struct Dots {
  Harness h;
  Game8_Unir* game = nullptr;
  explicit Dots(std::optional<int> stored = std::nullopt, int language = 1, int w = 1920, int hgt = 1080)
      : h("", sized(w, hgt)) {
    GameHelper::IDIOMA = language;
    if (stored) pw::settings().setInt(kKey, *stored);
    EXPECT_TRUE(h.load(kScene));
    h.frame();  // start-up
    game = h.object("Game")->script<Game8_Unir>();
  }
  pw::SceneObject* point(int i) { return game->zona_crear_puntos->child(static_cast<size_t>(i)); }
  pw::LineDrawer& line() { return *game->lineRenderer->line; }
  pw::Vec2 at(int i) { return point(i)->position().xy(); }
  const DotLevel& level() { return *DotLevels::shared().level(game->LEVEL); }
  void down(pw::Vec2 p) {
    pw::inputDevice().pointerDown(0, p);
    h.frame();
  }
  void move(pw::Vec2 p) {
    pw::inputDevice().pointerMove(0, p);
    h.frame();
  }
  void up(pw::Vec2 p) {
    pw::inputDevice().pointerUp(0, p);
    h.frame();
  }
  void tap(pw::Vec2 p) {
    down(p);
    up(p);
  }
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    const nlohmann::json all = h.dump();
    for (auto& s : all["sounds"]) out.push_back(s["clip"]);
    return out;
  }
  int played(const std::string& clip) {
    int n = 0;
    for (auto& s : sounds()) n += s == clip;
    return n;
  }
  bool won() { return h.object(kWin)->activeInHierarchy(); }
  std::string picture() { return game->imatge->picture; }
};

std::string pictureOf(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "words/%03d", DotLevels::shared().level(level)->picture - 1);
  return name;
}

bool near(pw::Vec2 a, pw::Vec2 b, float eps = 0.5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

// A child who drags from dot to dot, lifting the finger now and then.
void drawLevel(Dots& d) {
  const int c = d.game->POINTS_TO_WIN;
  d.down(d.at(0));
  for (int i = 1; i < c; ++i) {
    pw::Vec2 a = d.at(i - 1), b = d.at(i);
    d.move(a + (b - a) * 0.5f);
    // Big targets: half way may already be on the next dot.
    if (d.game->NEXT_POINT == i) {
      EXPECT_TRUE(near(d.line().points.back().xy(), a + (b - a) * 0.5f)) << "follows the finger";
    }
    d.move(b);
    if (i % 4 == 0) {  // lifted on a dot, put down on it again
      d.up(b);
      d.down(b);
    }
  }
  d.up(d.at(c - 1));
}

TEST(ConnectTheDots, ThreeLevelsAcrossTheLastLevelToTheWinLayer) {
  Dots d(130, 2);
  const int expected[] = {130, 131, 1};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(expected[k]);
    ASSERT_EQ(d.game->LEVEL, expected[k]);
    EXPECT_EQ(d.picture(), pictureOf(expected[k]));
    EXPECT_EQ(d.game->POINTS_TO_WIN, static_cast<int>(d.level().points.size()));
    EXPECT_EQ(d.game->imatge->color, (pw::Color{1, 1, 1, 0})) << "hidden until the outline closes";
    EXPECT_FALSE(d.line().loop);
    const size_t before = d.sounds().size();
    const int picture = d.level().picture;

    drawLevel(d);

    const int c = d.game->POINTS_TO_WIN;
    EXPECT_EQ(d.game->NEXT_POINT, c);
    EXPECT_TRUE(d.game->STOP_GAME);
    EXPECT_TRUE(d.line().loop) << "the outline closes";
    EXPECT_EQ(d.game->lineaFondo->line->points, d.line().points) << "the pale line under it, in the same frame";
    EXPECT_TRUE(d.game->lineaFondo->line->loop);
    ASSERT_EQ(d.line().positionCount(), c + 1);
    for (int i = 0; i < c; ++i) EXPECT_TRUE(near(d.line().points[static_cast<size_t>(i)].xy(), d.at(i))) << i;
    const std::vector<std::string> all = d.sounds();
    const std::vector<std::string> heard(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(heard.size(), static_cast<size_t>(c + 1));
    for (int i = 0; i < c; ++i)
      EXPECT_EQ(heard[static_cast<size_t>(i)], "numeros/2/translate_tts." + std::to_string(i + 1));
    EXPECT_EQ(heard.back(), "sounds/outline");
    EXPECT_NEAR(d.game->progress->fillAmount, std::min(1.f, 0.34f * static_cast<float>(k + 1)), 1e-5f);

    // The frame of the last point started the four seconds; its lift took one more frame.
    d.h.advance(1.5);
    EXPECT_EQ(d.played("formes/2/" + std::to_string(picture)), 1) << "the picture's word";
    d.h.advance(1.25);
    EXPECT_GT(d.game->imatge->color.a, 0.95f) << "fading in over 3 s";
    if (k < 2) {
      EXPECT_EQ(pw::settings().getInt(kKey, 0), expected[k]) << "advanced only when the next level is laid out";
      d.h.advance(1.25 - 3 * kFrame);
      EXPECT_LT(d.game->imatge->color.a, 0.01f) << "and out over 1 s";
      EXPECT_TRUE(d.game->STOP_GAME);
      d.h.advance(3 * kFrame);
      EXPECT_FALSE(d.game->STOP_GAME);
      EXPECT_EQ(pw::settings().getInt(kKey, 0), expected[k + 1]);
      EXPECT_EQ(d.line().positionCount(), 2);
      EXPECT_FALSE(d.line().loop);
    }
  }
  EXPECT_FLOAT_EQ(d.game->progress->fillAmount, 1.f);
  EXPECT_EQ(pw::settings().getInt(kKey, 0), 2) << "stored at once when the win layer follows";
  d.h.advance(1.25 - 3 * kFrame);
  EXPECT_FALSE(d.won());
  d.h.advance(3 * kFrame);
  EXPECT_TRUE(d.won()) << "four seconds after the third outline closed";
  EXPECT_EQ(d.h.object(kWin + "/Text")->text->text, "¡BIEN HECHO!");
  EXPECT_EQ(d.game->LEVEL, 2);

  // Continue reloads the scene, which starts at the stored level.
  ASSERT_TRUE(d.h.load(kScene));
  d.h.frame();
  EXPECT_EQ(d.h.object("Game")->script<Game8_Unir>()->LEVEL, 2);
  EXPECT_TRUE(d.h.dump()["problems"].empty()) << d.h.dump()["problems"];
}

// Keys alone: each press on the next dot joins it, and after a dot Tab is
// on the next one.
TEST(ConnectTheDots, KeysAlonePlayToTheWin) {
  Dots d(5);
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    const int count = d.game->POINTS_TO_WIN;
    ASSERT_TRUE(d.h.tabTo(d.point(0)->path()));
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(d.h.focus(), d.point(k)->path()) << "the next dot is the next in order";
      d.h.key("space");
      EXPECT_EQ(d.game->NEXT_POINT, k + 1 == count ? count : k + 1);
      if (k + 1 < count) d.h.key("tab");
    }
    d.h.advance(4.1);
  }
  EXPECT_TRUE(d.won());
}

TEST(ConnectTheDots, LevelsCompleteOnTheirLastPoint) {
  struct Case {
    int level;
    int points;
  } cases[] = {{125, 3}, {25, 4}, {3, 17}, {131, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Dots d(c.level);
    ASSERT_EQ(d.game->POINTS_TO_WIN, c.points);
    for (int i = 0; i < Game8_Unir::kPoints; ++i) EXPECT_EQ(d.point(i)->activeSelf(), i < c.points) << i;
    for (int i = 0; i < c.points - 1; ++i) d.tap(d.at(i));
    EXPECT_FALSE(d.game->STOP_GAME) << "one point short";
    d.tap(d.at(c.points - 1));
    EXPECT_TRUE(d.game->STOP_GAME);
    EXPECT_TRUE(d.line().loop) << "from point " << c.points << " back to point 1";
    EXPECT_TRUE(near(d.line().points.front().xy(), d.at(0)));
  }
}

TEST(ConnectTheDots, TouchesOutOfOrderAreIgnored) {
  Dots d(1);
  const pw::Vec2 p1 = d.at(0);
  auto lineRestsOnPointOne = [&] {
    ASSERT_EQ(d.line().positionCount(), 2);
    EXPECT_TRUE(near(d.line().points[0].xy(), p1));
    EXPECT_TRUE(near(d.line().points[1].xy(), p1));
  };

  d.tap(d.at(2));      // point 3 first
  d.tap({1000, 150});  // blank paper
  d.down(d.at(4));
  d.move(d.at(5));
  d.up(d.at(5));
  EXPECT_EQ(d.game->NEXT_POINT, 0);
  EXPECT_TRUE(d.sounds().empty()) << "nothing drawn, nothing said";
  lineRestsOnPointOne();

  d.tap(p1);
  ASSERT_EQ(d.game->NEXT_POINT, 1);
  d.tap(d.at(2));  // point 3 while point 2 is next: only the free end goes there
  EXPECT_EQ(d.game->NEXT_POINT, 1);
  ASSERT_EQ(d.line().positionCount(), 2);
  EXPECT_TRUE(near(d.line().points[1].xy(), d.at(2)));
  EXPECT_EQ(d.point(2)->localScale(), (pw::Vec3{1, 1, 1})) << "not joined";
  EXPECT_EQ(d.sounds().size(), 1u);

  d.tap({1000, 150});  // lifted and put down elsewhere: the free end jumps there
  EXPECT_TRUE(near(d.line().points[1].xy(), {1000, 150}));

  // The help button never moves the line, and shows the next point only.
  pw::Vec2 help = pw::Physics::bounds(*d.h.object("Canvas/Top/Help")).center();
  d.tap(help);
  EXPECT_TRUE(near(d.line().points[1].xy(), {1000, 150}));
  EXPECT_TRUE(d.point(1)->animator->enabled) << "point 2 shows itself";
  for (int i = 0; i < Game8_Unir::kPoints; ++i)
    if (i != 1) {
      EXPECT_FALSE(d.point(i)->animator->enabled) << i;
    }
  d.h.advance(0.3);
  EXPECT_GT(d.point(1)->localScale().x, 1.05f) << "and pulses";
  d.tap(d.at(1));
  EXPECT_FALSE(d.point(1)->animator->enabled) << "until it is reached";
  EXPECT_EQ(d.point(1)->localScale(), (pw::Vec3{0.6f, 0.6f, 0.6f}));
  EXPECT_EQ(d.point(1)->image->color, (pw::Color{1, 1, 1, 0.8f}));
  EXPECT_EQ(d.game->NEXT_POINT, 2);

  // While play is stopped nothing reacts, help included.
  d.game->STOP_GAME = true;
  d.tap(d.at(2));
  d.game->activeHelp();
  EXPECT_EQ(d.game->NEXT_POINT, 2);
  EXPECT_FALSE(d.point(2)->animator->enabled);
}

TEST(ConnectTheDots, AStoredLevelOutsideTheTableStartsAtLevelOne) {
  struct Case {
    std::optional<int> stored;
    int level;
    bool warns;
  } cases[] = {{0, 1, true},       {132, 1, true},     {-5, 1, true},
               {INT_MAX, 1, true}, {INT_MIN, 1, true}, {std::nullopt, 1, false},
               {1, 1, false},      {57, 57, false},    {131, 131, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    Dots d(c.stored);
    EXPECT_EQ(d.game->LEVEL, c.level);
    EXPECT_EQ(d.picture(), pictureOf(c.level));
    EXPECT_EQ(d.game->POINTS_TO_WIN, static_cast<int>(d.level().points.size()));
    const nlohmann::json problems = d.h.dump()["problems"];
    EXPECT_EQ(problems.size(), c.warns ? 1u : 0u) << problems;
    if (c.warns) {
      EXPECT_NE(problems[0].get<std::string>().find("GAME8_UNIR"), std::string::npos);
    }
    for (int i = 0; i < d.game->POINTS_TO_WIN; ++i) d.tap(d.at(i));
    d.h.advance(4);
    EXPECT_EQ(pw::settings().getInt(kKey, 0), c.level % 131 + 1) << "play goes on from there";
  }
}

// The outline must sit on its picture: points and picture box use one mapping,
// the square of the screen's height standing on its bottom edge.
TEST(ConnectTheDots, PointsAndPictureShareTheSquareAtAnySize) {
  struct Case {
    int w, h, level;
  } cases[] = {{1920, 1080, 1}, {1024, 768, 1}, {1024, 768, 44}, {1280, 800, 125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " level " + std::to_string(c.level));
    Dots d(c.level, 1, c.w, c.h);
    const DotLevel& lv = d.level();
    const float H = static_cast<float>(c.h), left = static_cast<float>(c.w / 2 - c.h / 2);
    for (size_t i = 0; i < lv.points.size(); ++i)
      EXPECT_TRUE(near(d.at(static_cast<int>(i)), {left + lv.points[i][0] * H, lv.points[i][1] * H})) << i;
    pw::Vec2 corners[4];
    d.game->imatge.object()->worldCorners(corners);
    EXPECT_TRUE(near(corners[0], {left + lv.pictureBox[0] * H, lv.pictureBox[1] * H}, 1));
    EXPECT_TRUE(near(corners[2], {left + lv.pictureBox[2] * H, lv.pictureBox[3] * H}, 1));
    // Touch targets stay big for small fingers: 100 px at 1080p, growing with the square.
    pw::Bounds b = pw::Physics::bounds(*d.point(0));
    EXPECT_GE(b.size().x, 100.f * H / 1080);
    EXPECT_GE(b.size().y, 100.f * H / 1080);
    // Dots are round on screen, whatever the points zone's stretch.
    pw::Vec2 dot[4];
    d.point(0)->worldCorners(dot);
    EXPECT_NEAR(dot[2].x - dot[0].x, dot[2].y - dot[0].y, 1);
  }
}

// An upright screen cannot hold a square of its height: the square takes most
// of the width, centred, and every dot with its touch target stays on screen.
TEST(ConnectTheDots, AnUprightScreenKeepsEveryDotOnIt) {
  for (int level : {1, 44, 125}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Dots d(level, 1, 1080, 1920);
    const DotLevel& lv = d.level();
    const float side = 864, left = 108, bottom = 528;
    for (size_t i = 0; i < lv.points.size(); ++i) {
      EXPECT_TRUE(near(d.at(static_cast<int>(i)), {left + lv.points[i][0] * side, bottom + lv.points[i][1] * side}))
          << i;
      pw::Bounds b = pw::Physics::bounds(*d.point(static_cast<int>(i)));
      EXPECT_TRUE(b.min.x >= 0 && b.min.y >= 0 && b.max.x <= 1080 && b.max.y <= 1920) << i;
    }
    for (int i = 0; i < d.game->POINTS_TO_WIN; ++i) d.tap(d.at(i));
    EXPECT_TRUE(d.game->STOP_GAME) << "played to the end";
  }
}

TEST(ConnectTheDots, AResizedWindowKeepsTheLevelAsFarAsItGot) {
  Dots d(1);
  d.tap(d.at(0));
  d.tap(d.at(1));
  d.tap({900, 300});
  d.h.engine().resize(1024, 768);
  d.h.frame();
  d.h.frame();
  const DotLevel& lv = d.level();
  EXPECT_TRUE(near(d.at(0), {128 + lv.points[0][0] * 768, lv.points[0][1] * 768}));
  ASSERT_EQ(d.game->NEXT_POINT, 2);
  EXPECT_TRUE(near(d.line().points[0].xy(), d.at(0)));
  EXPECT_TRUE(near(d.line().points[1].xy(), d.at(1)));
  EXPECT_TRUE(near(d.line().points[2].xy(), {128 + (900.f - 420) / 1080 * 768, 300.f / 1080 * 768}, 1));
  for (int i = 2; i < d.game->POINTS_TO_WIN; ++i) d.tap(d.at(i));
  EXPECT_TRUE(d.game->STOP_GAME) << "still playable";
}

}  // namespace
