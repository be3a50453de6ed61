// Lines and particles: a polyline as quads with round joints, and the
// particle overlay's strips and pictures over its object's subtree.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/line.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/render_internal.h"

namespace pw {

using render::Geometry;
using render::texturedQuad;
using render::toSdl;

void Renderer::drawLine(const SceneObject& obj) {
  const LineDrawer& l = *obj.line;
  size_t n = l.points.size();
  if (n == 0 || l.color.a <= 0) return;
  SDL_Color col = toSdl(l.color);
  float hw = l.width / 2;
  Geometry g;
  auto disc = [&](Vec2 c) {
    int base = static_cast<int>(g.v.size());
    g.vertex(c, col);
    for (int i = 0; i <= 16; ++i) {
      float a = static_cast<float>(i) / 16.f * 6.2831853f;
      g.vertex({c.x + std::cos(a) * hw, c.y + std::sin(a) * hw}, col);
      if (i > 0) g.tri(base, base + i, base + i + 1);
    }
  };
  // A point with z below 0 lies behind the screen, as the games hide a line
  // by moving its points to (0, 0, -10): neither it nor its segments show.
  auto shown = [&](size_t i) { return l.points[i].z >= 0; };
  size_t segs = l.loop ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    if (!shown(i) || !shown((i + 1) % n)) continue;
    Vec2 a = toScreen(l.points[i].xy()), b = toScreen(l.points[(i + 1) % n].xy());
    Vec2 d = b - a;
    float len = d.length();
    if (len < 0.01f) continue;
    Vec2 nrm{-d.y / len * hw, d.x / len * hw};
    int base = static_cast<int>(g.v.size());
    g.vertex(a + nrm, col);
    g.vertex(b + nrm, col);
    g.vertex(b - nrm, col);
    g.vertex(a - nrm, col);
    g.tri(base, base + 1, base + 2);
    g.tri(base, base + 2, base + 3);
  }
  for (size_t i = 0; i < n; ++i)
    if (shown(i)) disc(toScreen(l.points[i].xy()));
  g.draw(r_, nullptr);
}

// A particle picture's raster size: the prefetch walk asks for the same.
int Renderer::particlePixels(const Particle& p, Vec2 scale) { return static_cast<int>(p.size * scale.x); }

void Renderer::drawParticles(const SceneObject& obj) {
  const ParticleOverlay& po = *obj.particles;
  if (po.particles().empty()) return;
  Affine m = obj.worldMatrix();
  Vec2 scale = m.scale();
  Geometry strips;
  for (const Particle& p : po.particles()) {
    float fade = 1.f - std::max(0.f, (p.age / p.life - 0.75f) / 0.25f);
    Color c = p.color;
    c.a *= fade;
    Vec2 h = p.picture < 0 ? Vec2{p.size / 2, p.size / 4} : Vec2{p.size / 2, p.size / 2};
    float cs = std::cos(p.rot * kDegToRad), sn = std::sin(p.rot * kDegToRad);
    Vec2 corners[4];
    Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (int i = 0; i < 4; ++i) {
      Vec2 q{local[i].x * cs - local[i].y * sn, local[i].x * sn + local[i].y * cs};
      corners[i] = toScreen(m.apply(p.pos + q));
    }
    if (p.picture < 0) {
      int base = static_cast<int>(strips.v.size());
      for (auto& cr : corners) strips.vertex(cr, toSdl(c));
      strips.tri(base, base + 1, base + 2);
      strips.tri(base, base + 2, base + 3);
    } else if (static_cast<size_t>(p.picture) < po.pictures.size()) {
      int px = particlePixels(p, scale);
      SDL_Texture* t = picture(po.pictures[static_cast<size_t>(p.picture)], px, px);
      Color white{1, 1, 1, c.a};
      if (t) texturedQuad(r_, t, corners, 0, 0, 1, 1, toSdl(white));
    }
  }
  strips.draw(r_, nullptr);
}

}  // namespace pw
