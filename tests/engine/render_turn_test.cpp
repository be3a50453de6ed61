// The software path's turned pictures: four pixels at a time they must come
// out exactly as one at a time, turned, mirrored, tinted, cropped, over a
// picture's edge and laid over something already drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/internal.h"

namespace {

// A picture with see-through edges, a hole and every channel varying.
pw::render::Premultiplied picture(int w, int h, uint32_t seed) {
  pw::render::Premultiplied p;
  p.w = w, p.h = h;
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      const bool hole = std::abs(x - w / 2) < w / 6 && std::abs(y - h / 2) < h / 6;
      const uint32_t a = hole ? 0 : edge ? rng() % 128 : 128 + rng() % 128;
      auto ch = [&] { return a == 0 ? 0u : static_cast<uint32_t>(rng() % (a + 1)); };
      p.px.push_back(a << 24 | ch() << 16 | ch() << 8 | ch());
    }
  return p;
}

TEST(Turn, FourPixelsAtATimeMatchOneAtATime) {
  struct Case {
    float degrees, scale;
    bool mirrored;
    SDL_Color tint;
    float u0, v0, u1, v1;
  };
  const Case cases[] = {
      {4.25f, 1, false, {255, 255, 255, 255}, 0, 0, 1, 1},          // a sway
      {-0.25f, 1.37f, false, {255, 255, 255, 255}, 0, 0, 1, 1},     // near upright, scaled up
      {33, 0.6f, true, {255, 255, 255, 255}, 0, 0, 1, 1},           // mirrored, scaled down
      {90, 1, false, {255, 255, 255, 255}, 0, 0, 1, 1},             // a quarter turn
      {-12, 1, false, {255, 200, 80, 180}, 0, 0, 1, 1},             // tinted and faded
      {170, 1.1f, false, {10, 255, 255, 3}, 0, 0, 1, 1},            // almost gone
      {7.5f, 1, false, {255, 255, 255, 255}, 0.2f, 0.1f, 0.7f, 1},  // a part of it
  };
  const pw::render::Premultiplied src = picture(53, 41, 7);
  const int W = 131, H = 97;
  for (const Case& k : cases) {
    SCOPED_TRACE("turned " + std::to_string(k.degrees) + (k.mirrored ? ", mirrored" : ""));
    // s[3] shows the picture's top left, s[2] its top right, s[0] its bottom left.
    const float a = k.degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    const float hw = 53 * k.scale * (k.u1 - k.u0) / 2, hh = 41 * k.scale * (k.v1 - k.v0) / 2 * (k.mirrored ? -1 : 1);
    const pw::Vec2 centre{W / 2.f + 0.3f, H / 2.f - 0.6f};
    auto at = [&](float x, float y) { return pw::Vec2{centre.x + x * c - y * s, centre.y + x * s + y * c}; };
    const pw::Vec2 quad[4] = {at(-hw, hh), at(hw, hh), at(hw, -hh), at(-hw, -hh)};
    // Something already drawn underneath, and a box that starts off the
    // quad's corner so rows begin at every residue of four.
    std::vector<uint32_t> one(static_cast<size_t>(W * H)), four;
    std::mt19937 rng(3);
    for (uint32_t& p : one) p = 0xff000000u | (rng() & 0xffffffu);
    four = one;
    pw::render::turnInto(src, k.u0, k.v0, k.u1, k.v1, quad, k.tint, one.data() + W + 3, W, 3, 1, W - 5, H - 2, false);
    pw::render::turnInto(src, k.u0, k.v0, k.u1, k.v1, quad, k.tint, four.data() + W + 3, W, 3, 1, W - 5, H - 2, true);
    long differ = 0, changed = 0;
    std::mt19937 again(3);
    for (size_t i = 0; i < one.size(); ++i) {
      differ += one[i] != four[i];
      changed += one[i] != (0xff000000u | (again() & 0xffffffu));
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(changed, 200) << "the picture was drawn";
  }
}

}  // namespace
