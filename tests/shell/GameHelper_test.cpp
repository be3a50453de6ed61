// The shared state and the two shuffles the games deal with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "pollywick/random.h"
#include "shell/GameHelper.h"
#include "tests/harness.h"

namespace {

// ResetStatics runs first because these statics are shared by the whole test program, and an
// earlier test may have left another language or difficulty in them.
TEST(GameHelper, DefaultsBeforeTheMenuHasRun) {
  GameHelper::ResetStatics();
  EXPECT_EQ(GameHelper::IDIOMA, 1);
  EXPECT_EQ(GameHelper::DIFICULTAD, 1);
  EXPECT_TRUE(GameHelper::GDPR_ACCEPTED);
  EXPECT_EQ(GameHelper::SHARE_title, "Pollywick 3");
  EXPECT_EQ(GameHelper::SHARE_subject, "Marvolt games");
  // The store links are built from the config file's settings.
  EXPECT_EQ(GameHelper::URL_ANDROID_MARKET_GAME.rfind("market://details?id=", 0), 0u);
  // rfind with position 0 can match only at the very start, so this is a prefix check; the web
  // link below is searched anywhere, whatever host comes before the path.
  EXPECT_EQ(GameHelper::URL_ANDROID_MARKET_MARVOLT.rfind("market://search?q=pub:", 0), 0u);
  EXPECT_NE(GameHelper::URL_ANDROID_PLAYSTORE_GAME.find("/store/apps/details?id="), std::string::npos);
}

TEST(GameHelper, ShufflesLeaveEmptyAndSingleArraysAlone) {
  pw::Random rg;
  std::vector<int> empty, one{7};
  GameHelper::RandomizeArray(empty);
  GameHelper::RandomizeArray(one);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_TRUE(GameHelper::Shuffle(empty, rg).empty());
  // Comparing addresses shows that Shuffle hands back the caller's own vector, not a copy.
  EXPECT_EQ(&GameHelper::Shuffle(one, rg), &one);
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST(GameHelper, ShufflesKeepTheElementsAndReachEveryOrderEvenly) {
  // RandomizeArray is given no generator, so the shared one is seeded for it, while Shuffle draws
  // from rg. Fixed seeds make the counts repeat from run to run.
  pw::rng().seed(11);
  pw::Random rg;
  rg.seed(12);
  std::map<std::vector<int>, int> seenRandomize, seenShuffle;
  const int runs = 6000;
  for (int i = 0; i < runs; ++i) {
    std::vector<int> a{1, 2, 3}, b{1, 2, 3};
    GameHelper::RandomizeArray(a);
    GameHelper::Shuffle(b, rg);
    seenRandomize[a]++;
    seenShuffle[b]++;
  }
  for (auto* seen : {&seenRandomize, &seenShuffle}) {
    // The size is asserted first, since an order never dealt has no entry and the loop below would
    // miss it. Each order is then expected 6000 / 6 = 1000 times, give or take 150.
    ASSERT_EQ(seen->size(), 6u);  // all 3! orders
    for (auto& [order, n] : *seen) EXPECT_NEAR(n, runs / 6, runs / 6 * 0.15);
  }
}

TEST(GameHelper, TwoElementsSwapAboutHalfTheTime) {
  pw::rng().seed(3);
  int swapped = 0;
  for (int i = 0; i < 4000; ++i) {
    std::vector<char> v{'a', 'b'};
    GameHelper::RandomizeArray(v);
    swapped += v[0] == 'b';
  }
  EXPECT_NEAR(swapped, 2000, 200);
}

TEST(GameHelper, ShuffleWithTheSameSeedRepeatsItsOrder) {
  std::vector<int> a(20), b(20);
  std::iota(a.begin(), a.end(), 0);
  std::iota(b.begin(), b.end(), 0);
  pw::Random r1, r2;
  r1.seed(99);
  r2.seed(99);
  GameHelper::Shuffle(a, r1);
  GameHelper::Shuffle(b, r2);
  EXPECT_EQ(a, b);
  // Equality alone would also hold if Shuffle did nothing, as both vectors start out sorted.
  EXPECT_FALSE(std::is_sorted(a.begin(), a.end()));
}

}  // namespace
