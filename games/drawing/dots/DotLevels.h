// The connect-the-dots level table: for each level the picture its outline
// reveals, where that picture is drawn, and the numbered points in drawing
// order, read from levels/dots.json. Coordinates are fractions of the square
// that stands on the bottom edge of the screen, origin bottom-left, y upward.
#pragma once
#include <array>
#include <string>
#include <vector>

struct DotLevel {
  int picture = 0;                           // 1-based picture number
  std::vector<std::array<float, 2>> points;  // (x, y) in drawing order
  // Where the picture is drawn so the outline meets it, in the same units:
  // left, bottom, right, top. It may reach past the square.
  std::array<float, 4> pictureBox{0.f, 0.f, 1.f, 1.f};
};

class DotLevels {
 public:
  static constexpr int TOTAL_LEVELS = 131;
  static constexpr int MIN_POINTS = 3;
  static constexpr int MAX_POINTS = 17;
  // Row i holds point i + 1 as (x, y).
  using Rows = std::array<std::array<float, 2>, MAX_POINTS>;

  // The table of the resources, read on first use. A missing or malformed file
  // is logged once and leaves the table empty: loaded() is false, error() says why.
  static const DotLevels& shared();

  // Reads a table file; on failure keeps what was loaded before and returns
  // false with a message that names the path and the fault.
  bool load(const std::string& path, std::string& error);

  bool loaded() const { return !levels_.empty(); }
  const std::string& error() const { return error_; }
  int count() const { return static_cast<int>(levels_.size()); }
  // Level L in 1 … count(); nullptr outside.
  const DotLevel* level(int L) const;
  // Fills rows with level L's points and zeroes the rest; returns its point
  // count, 0 (all rows zero) when L has no entry.
  int fillRows(int L, Rows& rows) const;

 private:
  std::vector<DotLevel> levels_;
  std::string error_;
};
