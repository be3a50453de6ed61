// A running hash of what a frame shows, fed by each drawable component
// beside its own fields, so a frame whose hash is unchanged is shown again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "pollywick/math.h"

namespace pw {

// FNV-1a, fed value by value: never a whole struct, whose padding is not data.
class FrameHash {
 public:
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  void add(float v) { bytes(&v, sizeof v); }
  template <class I>
  requires std::is_integral_v<I>
  void add(I v) { bytes(&v, sizeof v); }
  template <class E>
  requires std::is_enum_v<E>
  void add(E v) { add(static_cast<int>(v)); }
  void add(Vec2 v) { all(v.x, v.y); }
  void add(Vec3 v) { all(v.x, v.y, v.z); }
  void add(Color c) { all(c.r, c.g, c.b, c.a); }
  void add(const Affine& m) { all(m.a, m.b, m.c, m.d, m.tx, m.ty); }
  // Lengths go in first, so {"ab", "c"} and {"a", "bc"} differ.
  void add(const std::string& s) {
    add(s.size());
    bytes(s.data(), s.size());
  }
  template <class T> void add(const std::vector<T>& v) {
    add(v.size());
    for (const T& x : v) {
      if constexpr (requires { x.hashDrawable(*this); })
        x.hashDrawable(*this);
      else
        add(x);
    }
  }
  template <class... T> void all(const T&... v) { (add(v), ...); }

  // Something on screen moves by itself (particles in the air): the frame is
  // drawn whatever the hash says.
  void markAnimated() { animated_ = true; }
  bool animated() const { return animated_; }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
  bool animated_ = false;
};

}  // namespace pw
