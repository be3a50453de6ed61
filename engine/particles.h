// The UI particle overlay: a continuous effect (confetti, stars) started and
// stopped over the interface; particles already in the air finish their fall.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render_hash.h"

namespace pw {

class SceneObject;

struct Particle {
  Vec2 pos, vel;  // local units of the overlay object
  float rot, spin, size, life, age;
  Color color;
  int picture;  // index into pictures, or -1 for a confetti strip

  // Adding a field? Name it in the binding (it stops compiling until you do).
  void hashDrawable(FrameHash& h) const {
    // Speed and spin show in the next frame's position and turn.
    [[maybe_unused]] const auto& [p, v, r, sp, sz, lf, ag, col, pic] = *this;
    h.all(p, r, sz, lf, ag, col, pic);
  }
};

class ParticleOverlay {
 public:
  // Settings from the scene.
  float rate = 60;  // particles per second while playing
  float lifetime = 3.5f;
  Vec2 speedMin{-150, -250}, speedMax{150, -80};
  float gravity = -300;
  float sizeMin = 18, sizeMax = 42;
  std::vector<Color> colors{{1, 0.36f, 0.4f, 1}, {1, 0.8f, 0.2f, 1}, {0.3f, 0.75f, 1, 1}, {0.5f, 0.85f, 0.4f, 1}};
  std::vector<std::string> pictures;  // drawn instead of strips when set
  bool emitFromTop = true;            // else from the whole rectangle
  int maxParticles = 400;

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool playing() const { return playing_; }
  void clear() { particles_.clear(); }
  void update(const SceneObject& obj, float dt);
  const std::vector<Particle>& particles() const { return particles_; }

  // Feeds the frame cache what the overlay shows: its particles, drawn with
  // the pictures; while any is in the air every frame is drawn. The settings
  // only shape particles still to come. Adding a field? Name it in the binding
  // (it stops compiling until you do) and hash it if it shows.
  void hashDrawable(FrameHash& h) const {
    [[maybe_unused]] const auto& [rt, life, smin, smax, grav, zmin, zmax, cols, pics, top, most, on, carry, live] =
        *this;
    h.all(pics, live);
    if (!live.empty()) h.markAnimated();
  }

 private:
  bool playing_ = false;
  float carry_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace pw
