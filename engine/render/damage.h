// What changed on screen from one frame to the next, as a few boxes: each
// item of a frame (an object's own drawing, a particle overlay, the toast)
// comes with its look and the box it covers; an item whose look or box
// changed, or that came or went, marks its old and its new box. Only those
// boxes are drawn again and, where the output allows, presented.
// Where most of the screen moved the same whole pixels (a road rolling down,
// water sliding by), the frame is a scroll: last frame's pixels are moved by
// that much, and only what came in, and what did not move with them, is
// drawn again.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace pw::render {

// Whole pixels x0..x1, y0..y1 (half-open), rows downward.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  Box united(const Box& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Box clipped(int w, int h) const { return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)}; }
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  Box moved(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  bool operator==(const Box&) const = default;
};

class Damage {
 public:
  struct Item {
    uint64_t key = 0;   // the same item from frame to frame
    uint64_t look = 0;  // what it shows; one that moves by itself never matches
    Box box;            // what it covers on screen
    // How it moves: its look wherever it is, and where it is in whole
    // pixels. One that slides shows its picture moving within a box that
    // stays (a tiled picture's offset); the others carry their box along.
    // Left as they are, the item never scrolls.
    uint64_t still = 0;
    int atX = 0, atY = 0;
    bool slides = false;
  };
  struct Shift {
    int dx = 0, dy = 0;
    explicit operator bool() const { return dx != 0 || dy != 0; }
  };
  // At most this many boxes; past it the nearest are joined.
  static constexpr size_t kMostBoxes = 12;
  // Damage over this share of the screen is drawn whole.
  static constexpr double kWholeShare = 0.6;
  // What moving the screen's pixels costs, as a share of drawing them.
  static constexpr double kMoveCost = 0.4;

  // This frame's items, in drawing order, on a w x h output: the damage
  // against the frame before.
  void update(std::vector<Item> items, int w, int h);
  // The next update finds the whole screen changed.
  void forget() { known_ = false; }
  // Damage for the next update besides its items' (what the toast covered).
  void add(Box b);

  bool whole() const { return whole_; }
  bool none() const { return !whole_ && boxes_.empty(); }
  // The boxes to draw again, apart; empty when whole() or none().
  const std::vector<Box>& boxes() const { return boxes_; }
  // Pixels to draw again: the boxes', or the screen's.
  long area() const;
  // What last frame's pixels move by before the boxes are drawn; none
  // unless the frame is a scroll.
  Shift shift() const { return shift_; }

 private:
  // The boxes, clipped and joined, and their area.
  long settle(const std::vector<Box>& marks);
  // The marks of a scroll by s, given which of last frame's items each of
  // this frame's is (or none).
  std::vector<Box> scrolled(const std::vector<Item>& last, const std::vector<size_t>& was, Shift s,
                            const std::vector<Box>& pending) const;
  Shift likeliestShift(const std::vector<Item>& last, const std::vector<size_t>& was) const;
  void join();

  std::vector<Item> last_;
  std::vector<Box> boxes_, pending_;
  bool known_ = false, whole_ = true;
  Shift shift_;
  int w_ = 0, h_ = 0;
};

}  // namespace pw::render
