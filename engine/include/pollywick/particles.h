// The UI particle overlay: a continuous effect (confetti, stars) started and
// stopped over the interface; particles already in the air finish their fall.
#pragma once
#include <string>
#include <vector>

#include "pollywick/math.h"
#include "pollywick/render_hash.h"

namespace pw {

class SceneObject;

struct Particle {
  Vec2 pos, vel;  // local units of the overlay object
  float rot, spin, size, life, age;
  Color color;
  int picture;  // index into pictures, or -1 for a confetti strip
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
  // A child drawn over the overlay, with the children after it (buttons stay
  // clear of confetti); empty, the overlay is drawn over the whole subtree.
  std::string drawBefore;

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool playing() const { return playing_; }
  void clear() { particles_.clear(); }
  void update(const SceneObject& obj, float dt);
  const std::vector<Particle>& particles() const { return particles_; }

  // Feeds the frame cache what the overlay shows: its pictures, and whether
  // any particle is in the air, when every frame is drawn. The settings
  // only shape particles still to come. Adding a field? Name it in the binding
  // (it stops compiling until you do) and hash it if it shows.
  void hashDrawable(FrameHash& h) const {
    [[maybe_unused]] const auto& [rt, life, smin, smax, grav, zmin, zmax, cols, pics, top, most, before, on, carry,
                                  live] = *this;
    // In the air, they are drawn whatever the hash says: hashing each would
    // only cost, with thousands of them. Their count tells the frame after
    // the last one from the frames with them.
    h.all(pics, before, live.size());
    if (!live.empty()) h.markAnimated();
  }

 private:
  bool playing_ = false;
  float carry_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace pw
