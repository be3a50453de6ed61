// Line drawer: a polyline in world pixels with a width, a colour and an
// optional closed loop; drawn with round joints.
#pragma once
#include <vector>

#include "pollywick/math.h"
#include "pollywick/render_hash.h"

namespace pw {

struct LineDrawer {
  std::vector<Vec3> points;
  float width = 12;  // pixels
  Color color{0.2f, 0.4f, 0.9f, 1};
  bool loop = false;

  // Feeds the frame cache everything above. Adding a field? Name it in the
  // binding (it stops compiling until you do) and hash it.
  void hashDrawable(FrameHash& h) const {
    const auto& [pts, w, col, closed] = *this;
    h.all(pts, w, col, closed);
  }

  int positionCount() const { return static_cast<int>(points.size()); }
  void setPositionCount(int n) { points.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  void setPosition(int i, Vec3 p) {
    if (i >= 0 && i < positionCount()) points[static_cast<size_t>(i)] = p;
  }
};

}  // namespace pw
