// A balloon's burst: a short puff of rubber bits that removes itself after
// ten seconds, long after the last bit has faded.
#pragma once
#include "pollywick/script.h"

class G6_particle_explosion : public pw::Script {
 public:
  static constexpr float kLifetime = 10.f;
  // How long the puff emits before the bits are left to fly and fade.
  static constexpr float kPuff = 0.12f;

  void start() override;
  void destroyObject();
  void stopEmitting();
};
