// Audio: clips found by resource path with their real length, a missing clip
// reported once, and the record of what was played (what dumps show).
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/clock.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace {

// The window opens its device on a worker thread; a sound asked for before
// that is done waits for it and plays, its length known.
TEST(Audio, ASoundAskedForWhileTheDeviceOpensStillPlays) {
  Harness h;
  pw::audio().close();
  pw::audio().openInBackground();
  pw::AudioClip* tone = pw::audio().load("sounds/test_tone");
  pw::AudioPlayer player;
  player.PlayOneShot(tone);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_FALSE(pw::audio().silent()) << "a window's device plays, on SDL's dummy driver here";
  EXPECT_NEAR(tone->length(), 0.25f, 0.005f);
  pw::audio().close();
  pw::audio().openInBackground();  // closed again before anything asked
  pw::audio().close();
  pw::audio().open(true);
}

TEST(Audio, ClipsAreFoundWithoutExtensionAndKnowTheirLength) {
  Harness h;
  struct Case {
    const char* path;
    float min, max;
  } cases[] = {
      {"sounds/test_tone", 0.245f, 0.255f},  // a fixture of exactly a quarter second
      {"numeros/2/translate_tts.7", 0.2f, 3.f},
      {"sounds/touch", 0.02f, 1.f},
  };
  for (auto c : cases) {
    pw::AudioClip* clip = pw::audio().load(c.path);
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip->chunk(), nullptr) << c.path;
    EXPECT_EQ(clip->name(), c.path);
    EXPECT_GE(clip->length(), c.min) << c.path;
    EXPECT_LE(clip->length(), c.max) << c.path;
    EXPECT_EQ(pw::audio().load(c.path), clip) << "loaded once";
  }
  EXPECT_TRUE(pw::log().problems().empty());
}

TEST(Audio, AMissingClipWarnsOnceWithItsPathAndPlaysNothing) {
  Harness h;
  // A device that really plays (SDL's dummy one), so "nothing" can be told apart.
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  pw::AudioClip* missing = pw::audio().load("sounds/no_such_sound");
  ASSERT_NE(missing, nullptr) << "always a clip, never a crash";
  EXPECT_EQ(pw::audio().load("sounds/no_such_sound"), missing);
  EXPECT_EQ(missing->length(), 0.f);
  EXPECT_EQ(testutil::problemsMentioning("sounds/no_such_sound"), 1);

  pw::AudioPlayer player;
  player.PlayOneShot(missing);
  EXPECT_FALSE(player.isPlaying());
  player.PlayOneShot(pw::audio().load("sounds/test_tone"));
  EXPECT_TRUE(player.isPlaying());
  player.Stop();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(testutil::problemsMentioning("sounds/no_such_sound"), 1);
}

// A scene may list hundreds of clips: loading only finds the file, and a clip
// is decoded when it is first played or its length is asked for.
TEST(Audio, AClipIsDecodedOnFirstUseAndAnUnreadableOneWarnsThen) {
  Harness h;
  pw::AudioClip* bad = pw::audio().load("sounds/not_a_sound");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(testutil::problemsMentioning("not_a_sound"), 0) << "nothing decoded yet";
  EXPECT_EQ(bad->length(), 0.f);
  EXPECT_EQ(bad->chunk(), nullptr);
  EXPECT_EQ(testutil::problemsMentioning("not_a_sound"), 1) << "reported once, when first used";

  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  pw::AudioPlayer player;
  player.PlayOneShot(pw::audio().load("sounds/not_a_sound"));
  EXPECT_FALSE(player.isPlaying());
  player.PlayOneShot(pw::audio().load("sounds/test_tone"));
  EXPECT_TRUE(player.isPlaying()) << "decoded when played";
}

TEST(Audio, OneShotsAreRecordedWithGameTimeClipAndVolume) {
  Harness h;
  pw::AudioPlayer player;
  player.volume = 0.5f;
  h.advance(0.5);
  player.PlayOneShot(pw::audio().load("sounds/touch"), 0.8f);
  h.advance(0.25);
  player.PlayOneShot(pw::audio().load("numeros/2/translate_tts.7"));
  player.PlayOneShot(nullptr);  // no clip: nothing to record
  auto& played = pw::audio().played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].time, 0.5);
  EXPECT_EQ(played[0].clip, "sounds/touch");
  EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
  EXPECT_EQ(played[1].time, 0.75);
  EXPECT_EQ(played[1].clip, "numeros/2/translate_tts.7");
  auto sounds = h.dump()["sounds"];
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[1]["time"], 0.75);
  EXPECT_EQ(sounds[1]["clip"], "numeros/2/translate_tts.7");
}

}  // namespace
