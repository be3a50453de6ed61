// The renderer's threads and its picture store: every part of a job done
// once, whether called from several threads at once, from within a job or
// with no helper at all; a picture rasterised at the size it is drawn; an
// object's picture at a new size rasterised in the background while the one
// it drew last frame stands in.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/picture_store.h"
#include "engine/render/workers.h"
#include "pollywick/background.h"

namespace {

using pw::render::PictureStore;
using pw::render::Raster;
using pw::render::Workers;

class WorkersRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(WorkersRun, DoesEveryPartOnceFromSeveralCallersAndFromWithinAJob) {
  Workers workers(GetParam());
  constexpr int kOuter = 6, kInner = 50;
  std::vector<std::atomic<int>> done(2 * kOuter * kInner);
  auto job = [&](int base) {
    workers.run(kOuter, [&](int i) {
      workers.run(kInner, [&](int k) { ++done[static_cast<size_t>(base + i * kInner + k)]; });
    });
  };
  std::thread other([&] { job(kOuter * kInner); });
  job(0);
  other.join();
  for (size_t i = 0; i < done.size(); ++i) ASSERT_EQ(done[i].load(), 1) << "part " << i;
}

INSTANTIATE_TEST_SUITE_P(Helpers, WorkersRun, ::testing::Values(0u, 1u, 3u));

// The picture store's background: whether a job got a thread of its own is
// known when it starts, not when it ends, so a frame draws the same stand-ins
// however fast the job runs.
TEST(PicturesBackground, SaysAJobHasAThreadTillItIsWaitedFor) {
  pw::BackgroundTask bg;
  std::atomic<int> runs{0};
  bg.start([&] { ++runs; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // most likely done by now, not yet waited for
  EXPECT_TRUE(bg.onThread());
  bg.wait();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_FALSE(bg.onThread());
}

class Pictures : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Raster& r : taken)
      if (r.surface) SDL_FreeSurface(r.surface);
  }
  Raster raster(int w) {
    Raster r;
    EXPECT_TRUE(store.raster("ui/ring", w, w, r));
    return r;
  }
  // What the frame asked for, kept as a cache would keep it.
  void take() {
    for (Raster& r : store.take()) {
      kept.push_back(r.key);
      taken.push_back(r);
    }
  }
  std::function<bool(const std::string&)> isKept = [this](const std::string& key) {
    return std::find(kept.begin(), kept.end(), key) != kept.end();
  };
  Workers workers{2};
  PictureStore store{workers};
  std::vector<std::string> kept;
  std::vector<Raster> taken;
};

TEST_F(Pictures, AreRasterisedAtTheSizeTheyAreDrawnAndAMissingOneIsNot) {
  Raster r;
  EXPECT_FALSE(store.raster("ui/no_such_picture", 64, 64, r));
  store.beginFrame(0);
  store.want(raster(96), 7, isKept);
  store.startBackground();
  take();
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_NE(taken[0].surface, nullptr) << taken[0].error;
  EXPECT_EQ(taken[0].surface->w, taken[0].w);
  EXPECT_GE(taken[0].w, 96);
}

TEST_F(Pictures, AGrowingOnesNewSizeIsRasterisedInTheBackgroundWhileTheLastStandsIn) {
  store.beginFrame(0);
  const Raster small = raster(64);
  store.want(small, 7, isKept);
  take();
  ASSERT_EQ(taken.size(), 1u);

  store.beginFrame(1);
  const Raster big = raster(300);
  ASSERT_NE(big.key, small.key);
  store.want(big, 7, isKept);
  EXPECT_TRUE(store.take().empty()) << "the new size is not the frame's to wait for";
  ASSERT_TRUE(store.startBackground());
  EXPECT_EQ(store.standIn(big.key), small.key);

  store.beginFrame(2);
  take();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[1].key, big.key);
  EXPECT_NE(taken[1].surface, nullptr);
  EXPECT_EQ(store.standIn(big.key), "");
}

TEST_F(Pictures, AnotherObjectsPictureOrALongGapStandsInForNothing) {
  store.beginFrame(0);
  store.want(raster(64), 7, isKept);
  take();
  // Frame 5, not 1: what the object drew long ago says nothing of its growing now.
  store.beginFrame(5);
  store.want(raster(300), 7, isKept);
  store.want(raster(200), 8, isKept);
  store.startBackground();
  EXPECT_EQ(store.standIn(raster(300).key), "");
  take();
  EXPECT_EQ(taken.size(), 3u);
}

}  // namespace
