// The shared random generator: seeded from the clock in the app and from a
// fixed seed in tests, so a seeded run deals every board the same way.
#pragma once
#include <cstdint>
#include <random>

namespace pw {

class Random {
 public:
  void seed(uint32_t s) { gen_.seed(s); }
  // Uniform integer in [a, b); returns a when the range is empty.
  int range(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(gen_);
  }
  // Uniform float in [a, b].
  float range(float a, float b) {
    if (b <= a) return a;
    return a + (b - a) * static_cast<float>(gen_() / double(std::mt19937::max()));
  }
  float value() { return range(0.f, 1.f); }

 private:
  std::mt19937 gen_{5489u};
};

Random& rng();

}  // namespace pw
