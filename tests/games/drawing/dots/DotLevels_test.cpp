// The connect-the-dots level table as shipped: its counts, pictures and
// coordinates, the rows written out by hand, and how bad table files fail.
#include "games/drawing/dots/DotLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "pollywick/paths.h"

namespace {

// Checks the shipped connect-the-dots table against values written here by hand, then checks the
// loader with broken files. Most tests read the shared table through table(), while the last one
// loads its own copy, so failed loads cannot disturb the others. Levels are numbered from 1,
// whereas this array and the points in a level are indexed from 0. Coordinates are fractions of
// the play area from 0 to 1, and a level has 3 to 17 points. A further test ties each outline to
// the picture it was traced from by a hash of the picture file, so changing a picture means
// tracing its level again.
const int kCounts[DotLevels::TOTAL_LEVELS] = {
    12, 13, 17, 14, 16, 12, 5,  16, 14, 12, 14, 11, 17, 13, 15, 14, 16, 17, 12, 13, 11, 6,  12, 7,  4,  9,  6,
    4,  8,  15, 17, 17, 15, 11, 12, 17, 17, 15, 10, 17, 17, 17, 15, 17, 12, 11, 7,  10, 6,  15, 12, 10, 17, 10,
    11, 17, 15, 12, 17, 10, 17, 14, 14, 11, 17, 17, 12, 17, 17, 17, 17, 17, 17, 16, 17, 17, 17, 17, 13, 17, 12,
    9,  16, 14, 13, 15, 11, 12, 14, 17, 13, 11, 17, 14, 12, 17, 17, 17, 17, 17, 17, 17, 17, 17, 13, 13, 12, 17,
    17, 12, 16, 12, 16, 15, 13, 13, 17, 14, 17, 13, 12, 15, 17, 17, 3,  11, 4,  10, 17, 15, 16};

const DotLevels& table() {
  const DotLevels& t = DotLevels::shared();
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one. The load error is printed with the failure.
  EXPECT_TRUE(t.loaded()) << t.error();
  return t;
}

TEST(DotLevels, EveryLevelHasItsListedPointCount) {
  const DotLevels& t = table();
  ASSERT_EQ(t.count(), 131);
  // full counts the levels that have the maximum of 17 points. The two totals guard against the
  // same slip being made in the table and in kCounts.
  int sum = 0, full = 0;
  for (int L = 1; L <= 131; L++) {
    // Stops here on a missing level, since the next line follows the pointer.
    ASSERT_NE(t.level(L), nullptr) << L;
    int c = static_cast<int>(t.level(L)->points.size());
    EXPECT_EQ(c, kCounts[L - 1]) << "level " << L;
    sum += c;
    full += c == 17;
  }
  EXPECT_EQ(sum, 1799);
  EXPECT_EQ(full, 46);
  EXPECT_EQ(t.level(125)->points.size(), 3u);
  // The numbers just outside 1 to 131 give null, not the nearest level.
  EXPECT_EQ(t.level(0), nullptr);
  EXPECT_EQ(t.level(132), nullptr);
}

TEST(DotLevels, PictureNumbersSkipTheSixUnshownPictures) {
  const DotLevels& t = table();
  std::set<int> shown;
  for (int L = 1; L <= 131; L++) {
    // Each gap in the pictures adds to the offset: 85 is skipped, then 91 to 94, then 98. So level
    // 89 shows 90, level 90 shows 95, level 92 shows 97 and level 93 shows 99.
    int expected = L <= 84 ? L : L <= 89 ? L + 1 : L <= 92 ? L + 5 : L + 6;
    EXPECT_EQ(t.level(L)->picture, expected) << "level " << L;
    shown.insert(t.level(L)->picture);
  }
  EXPECT_EQ(t.level(85)->picture, 86);
  EXPECT_EQ(t.level(93)->picture, 99);
  EXPECT_EQ(t.level(131)->picture, 137);
  for (int never : {85, 91, 92, 93, 94, 98}) EXPECT_EQ(shown.count(never), 0u) << never;
  // As many different pictures as levels, so no picture is used twice.
  EXPECT_EQ(shown.size(), 131u);
}

TEST(DotLevels, PointsKeepTheMarginAndNeverRepeatOrOverlap) {
  const DotLevels& t = table();
  for (int L = 1; L <= 131; L++) {
    const auto& pts = t.level(L)->points;
    for (size_t i = 0; i < pts.size(); i++) {
      for (float v : pts[i]) {
        // Keeps the dots off the edges. The message counts points from 1, as the loader's errors
        // do.
        EXPECT_GE(v, 0.03f) << "level " << L << " point " << i + 1;
        EXPECT_LE(v, 0.98f) << "level " << L << " point " << i + 1;
      }
      // the outline closes by itself: point 1 is never repeated, nor any other
      for (size_t k = i + 1; k < pts.size(); k++) {
        float d = std::hypot(pts[i][0] - pts[k][0], pts[i][1] - pts[k][1]);
        EXPECT_GT(d, 0.04f) << "level " << L << ": points " << i + 1 << " and " << k + 1 << " overlap";
      }
    }
  }
}

// One level as it should be read: its number, its picture and its points in drawing order.
struct Row {
  int level, picture;
  std::vector<std::array<float, 2>> points;
};

TEST(DotLevels, HandWrittenRowsAreExact) {
  const std::vector<Row> rows = {
      {1,
       1,
       {{0.315001f, 0.402991f},
        {0.264323f, 0.324546f},
        {0.142045f, 0.343128f},
        {0.076587f, 0.457575f},
        {0.183124f, 0.600105f},
        {0.37662f, 0.73725f},
        {0.666095f, 0.690585f},
        {0.738656f, 0.604117f},
        {0.905661f, 0.54816f},
        {0.869573f, 0.365722f},
        {0.758236f, 0.316523f},
        {0.68913f, 0.400351f}}},
      {7,
       7,
       {{0.085033f, 0.305859f},
        {0.589695f, 0.83037f},
        {0.818511f, 0.630722f},
        {0.915451f, 0.296568f},
        {0.122657f, 0.223297f}}},
      {25, 25, {{0.235337f, 0.119514f}, {0.772825f, 0.118142f}, {0.773785f, 0.875663f}, {0.238601f, 0.877036f}}},
      {125, 131, {{0.111185f, 0.147667f}, {0.884209f, 0.147667f}, {0.497505f, 0.883365f}}},
      {127, 133, {{0.172597f, 0.86901f}, {0.172789f, 0.121596f}, {0.834504f, 0.122968f}, {0.835656f, 0.867743f}}},
      {131,
       137,
       {{0.77194f, 0.303568f},
        {0.856958f, 0.388115f},
        {0.808404f, 0.49335f},
        {0.866361f, 0.706565f},
        {0.757547f, 0.831328f},
        {0.650076f, 0.833967f},
        {0.577917f, 0.922314f},
        {0.419589f, 0.922314f},
        {0.347429f, 0.827422f},
        {0.18795f, 0.768947f},
        {0.169142f, 0.559637f},
        {0.14784f, 0.388115f},
        {0.260109f, 0.268524f},
        {0.398478f, 0.096897f},
        {0.561604f, 0.06312f},
        {0.719932f, 0.172366f}}},
  };
  const DotLevels& t = table();
  for (const Row& r : rows) {
    const DotLevel* lv = t.level(r.level);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->picture, r.picture) << "level " << r.level;
    // Exact comparison of floats, with no tolerance: the numbers in the file and the literals
    // above must round to the same float.
    EXPECT_EQ(lv->points, r.points) << "level " << r.level;
  }
  // the triangle's base is level
  EXPECT_EQ(t.level(125)->points[0][1], t.level(125)->points[1][1]);
}

TEST(DotLevels, RowsPastTheCountStayZero) {
  const DotLevels& t = table();
  DotLevels::Rows rows;
  // Filled with 9, which no valid coordinate can be, so a row that fillRows leaves untouched is
  // noticed.
  for (auto& r : rows) r = {9.f, 9.f};
  ASSERT_EQ(t.fillRows(125, rows), 3);
  EXPECT_EQ(rows[2][0], 0.497505f);
  // Level 125 has three points, so rows 0 to 2 hold them and the rest must be cleared.
  for (size_t i = 3; i < rows.size(); i++) EXPECT_EQ(rows[i], (std::array<float, 2>{0.f, 0.f})) << i;
  // An unknown level returns 0 and still clears the rows: row 0 held a point of level 125 a moment
  // ago.
  EXPECT_EQ(t.fillRows(132, rows), 0);
  EXPECT_EQ(rows[0], (std::array<float, 2>{0.f, 0.f}));
}

// A traced outline lies on its picture, so the picture must be drawn around it
// (the hand-written rows were not traced, so their picture is only fitted).
TEST(DotLevels, EveryOutlineLiesOverItsPicture) {
  const DotLevels& t = table();
  const std::set<int> handWritten = {1, 7, 25, 125, 127, 131};
  for (int L = 1; L <= 131; L++) {
    const DotLevel& lv = *t.level(L);
    auto b = lv.pictureBox;
    // The box is left, top, right, bottom by index, so this compares its width with its height. It
    // is checked for the hand-written levels too, before they are skipped.
    EXPECT_NEAR(b[2] - b[0], b[3] - b[1], 1e-3f) << "level " << L << ": pictures are square";
    if (handWritten.count(L)) continue;
    for (const auto& p : lv.points) {
      // Points exactly on the edge of the box count as inside.
      EXPECT_TRUE(p[0] >= b[0] && p[0] <= b[2] && p[1] >= b[1] && p[1] <= b[3]) << "level " << L;
    }
  }
}

// 64-bit FNV-1a over the raw bytes: XOR first, then multiply, with the product wrapping at 64 bits
// as the hash intends. A file that cannot be opened gives the hash of no bytes, so callers check
// that the path exists first.
std::string fnv1a(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  uint64_t h = 14695981039346656037ull;
  char c;
  while (f.get(c)) {
    // Without the cast, a byte of 0x80 or more could be sign-extended and change the upper bits of
    // the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char b[32];
  // Padded to 16 digits, so that a hash with leading zeros still equals the stored text.
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

// The outlines were traced from the word pictures: a picture changed since
// then needs its level traced again (tools/dots_trace).
TEST(DotLevels, OutlinesWereTracedFromTheCurrentPictures) {
  std::string file = pw::findResource("levels/dots", {".json"});
  std::ifstream in(file);
  nlohmann::json j = nlohmann::json::parse(in);
  for (const auto& lv : j["levels"]) {
    int picture = lv["picture"].get<int>();
    char rel[32];
    // Files count from 0 and pictures from 1: picture 1 is 000.svg and picture 137 is 136.svg.
    std::snprintf(rel, sizeof rel, "images/words/%03d", picture - 1);
    std::string svg = pw::findResource(rel, {".svg"});
    ASSERT_FALSE(svg.empty()) << "level " << lv["level"] << ": no picture " << rel << ".svg";
    // A level with no stored hash fails too, as fnv1a gives 16 digits for any file.
    EXPECT_EQ(lv.value("picture_fnv1a", ""), fnv1a(svg))
        << svg << " changed after level " << lv["level"] << " was traced: run tools/dots_trace again";
  }
}

// A fixture and a part of the message it must produce. The reason is searched for inside the
// error, so the full text may say more.
struct BadFile {
  const char* file;
  const char* reason;
};

TEST(DotLevels, BadFilesAreReportedWithTheirPathAndKeepTheTable) {
  const std::string dir = std::string(POLLYWICK_TEST_FIXTURES) + "/dots/";
  const BadFile cases[] = {
      {"missing.json", "cannot be read"},
      {"truncated.json", "not valid JSON"},
      {"no_levels.json", "no \"levels\" array"},
      {"two_levels.json", "2 levels, expected 131"},
      {"two_points.json", "level 1: 2 points, expected 3 to 17"},
      {"eighteen_points.json", "level 1: 18 points"},
      {"out_of_range.json", "level 2: point 2: y 1.2 outside 0 to 1"},
      {"picture_zero.json", "level 1: \"picture\""},
      {"not_a_pair.json", "level 1: point 2: expected [x, y]"},
      {"repeated_point.json", "level 1: point 4: repeats"},
      {"wrong_level_number.json", "\"level\" is 2, expected 1"},
      {"bad_picture_box.json", "\"picture_box\""},
      {"bad_level_picture_box.json", "level 1: \"picture_box\""},
      {"misspelt_key.json", "misspelt_key.json:2: unknown key \"pionts\" (did you mean \"points\"?)"},
  };
  DotLevels t;
  std::string error;
  // A good table is loaded first, so that each failed load below has something it could spoil.
  ASSERT_TRUE(t.load(pw::findResource("levels/dots", {".json"}), error)) << error;
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(t.load(dir + c.file, error));
    EXPECT_NE(error.find(dir + c.file), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refused file must leave the earlier table whole. Level 125 is looked at as well, because
    // the count alone would not show that its points had been replaced.
    EXPECT_EQ(t.count(), 131);
    EXPECT_EQ(t.level(125)->points.size(), 3u);
  }
}

}  // namespace
