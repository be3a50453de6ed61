/*
 * Moves an overlay's particles and emits new ones over an object's rectangle, in coordinates
 * measured from its pivot. Each update first ages, moves and drops the existing particles, then
 * adds those due; when not playing it emits nothing and the rest live out their time.
 */
#include "pollywick/particles.h"

#include <algorithm>
#include <cmath>

#include "pollywick/object.h"
#include "pollywick/random.h"

namespace pw {

void ParticleOverlay::update(const SceneObject& obj, float dt) {
  for (auto& p : particles_) {
    p.age += dt;
    p.vel.y += gravity * dt * 0.25f;
    // Confetti flutters: a little sideways sway as it falls.
    p.vel.x += std::sin(p.age * 5.f + p.spin) * 40.f * dt;
    p.pos = p.pos + p.vel * dt;
    p.rot += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!playing_) {
    carry_ = 0;
    return;
  }
  // Fractions carry over between frames: a rate of 30 at 1/60 s adds 0.5, so one particle comes
  // every second frame.
  carry_ += rate * dt;
  Vec2 sz = obj.size();
  Vec2 mn = sz * obj.pivot() * -1.f;
  while (carry_ >= 1.f) {
    carry_ -= 1.f;
    // At the limit a due particle is dropped, not saved up, so no burst follows when room comes.
    if (static_cast<int>(particles_.size()) >= maxParticles) continue;
    Random& r = rng();
    Particle p;
    p.pos = {mn.x + r.range(0.f, sz.x), emitFromTop ? mn.y + sz.y + 30.f : mn.y + r.range(0.f, sz.y)};
    p.vel = {r.range(speedMin.x, speedMax.x), r.range(speedMin.y, speedMax.y)};
    p.rot = r.range(0.f, 360.f);
    p.spin = r.range(-240.f, 240.f);
    p.size = r.range(sizeMin, sizeMax);
    p.life = lifetime * r.range(0.8f, 1.2f);
    p.age = 0;
    p.color = colors.empty() ? Color{} : colors[static_cast<size_t>(r.range(0, static_cast<int>(colors.size())))];
    // Pictures mixed with plain confetti strips, half and half.
    p.picture = pictures.empty() || r.value() < 0.5f ? -1 : r.range(0, static_cast<int>(pictures.size()));
    particles_.push_back(p);
  }
}

}  // namespace pw
