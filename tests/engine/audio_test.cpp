// Audio: clips found by resource path with their real length, a missing clip
// reported once, and the record of what was played (what dumps show).
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Many clips decoded in parallel come out as the same clips one by one would:
// the same length and the same samples, missing ones warned about and silent.
TEST(Audio, ClipsLoadedTogetherEqualClipsLoadedOneByOne) {
  Harness h;
  const std::vector<std::string> paths = {"formes/1/1",           "sounds/test_tone", "formes/3/137",
                                          "sounds/no_such_sound", "formes/1/1",       "sounds/touch"};
  std::vector<std::vector<uint8_t>> alone;
  std::vector<float> lengths;
  for (const std::string& p : paths) {
    pw::AudioClip* c = pw::audio().load(p);
    lengths.push_back(c->length());
    alone.emplace_back(c->chunk() ? std::vector<uint8_t>(c->chunk()->abuf, c->chunk()->abuf + c->chunk()->alen)
                                  : std::vector<uint8_t>());
  }
  pw::audio().unloadAll();
  pw::log().clear();
  std::vector<pw::AudioClip*> together = pw::audio().loadAll(paths);
  ASSERT_EQ(together.size(), paths.size());
  EXPECT_EQ(together[0], together[4]) << "a path named twice is one clip";
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    ASSERT_NE(together[i], nullptr);
    EXPECT_EQ(together[i]->name(), paths[i]);
    EXPECT_EQ(together[i]->decoded(), !alone[i].empty()) << "decoded before any use";
    EXPECT_NEAR(together[i]->length(), lengths[i], 1e-4f);
    EXPECT_EQ(pw::audio().load(paths[i]), together[i]) << "kept like any loaded clip";
    Mix_Chunk* c = together[i]->chunk();
    ASSERT_EQ(c != nullptr, !alone[i].empty());
    if (!c) continue;
    ASSERT_EQ(c->alen, alone[i].size());
    // The voices are doubled in rate by the loader's own interpolation, which
    // differs from SDL's resampler by a little: compare loudness, not bytes.
    double a = 0, b = 0;
    auto* x = reinterpret_cast<const int16_t*>(c->abuf);
    auto* y = reinterpret_cast<const int16_t*>(alone[i].data());
    for (size_t k = 0; k < c->alen / 2; ++k) {
      a += std::abs(x[k]);
      b += std::abs(y[k]);
    }
    EXPECT_NEAR(a, b, 0.05 * b + 1);
  }
  EXPECT_EQ(pw::log().problems().size(), 1u) << "the missing one, once";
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

TEST(Audio, VoicesAndEffectsEachPlayAtTheirOwnVolume) {
  struct Case {
    const char* clip;
    pw::SoundKind kind;
  } cases[] = {{"numeros/2/translate_tts.7", pw::SoundKind::Voice},
               {"formes/1/3", pw::SoundKind::Voice},
               {"animales/3/12", pw::SoundKind::Voice},
               {"idiomas/1", pw::SoundKind::Voice},
               {"sounds/touch", pw::SoundKind::Effect},
               {"sounds/animals/07", pw::SoundKind::Effect}};
  Harness h;
  pw::audio().setVolume(pw::SoundKind::Effect, 0.25f);
  pw::audio().setVolume(pw::SoundKind::Voice, 0.5f);
  pw::AudioPlayer player;
  for (auto& c : cases) {
    EXPECT_EQ(pw::soundKindOf(c.clip), c.kind) << c.clip;
    player.PlayOneShot(pw::audio().load(c.clip), 0.8f);
    EXPECT_FLOAT_EQ(pw::audio().played().back().volume, c.kind == pw::SoundKind::Voice ? 0.4f : 0.2f) << c.clip;
  }
}

TEST(Audio, StoredVolumesOutsideTheirRangeAreHeldWithinItAndLogged) {
  struct Case {
    int32_t stored;
    float volume;
    bool logged;
  } cases[] = {{-5, 0.f, true}, {0, 0.f, false}, {40, 0.4f, false}, {100, 1.f, false}, {250, 1.f, true}};
  for (auto& c : cases) {
    std::filesystem::path dir = makeTempDir();
    std::string file = (dir / "settings.ini").string();
    std::ofstream(file) << "VOLUME_EFFECTS=" << c.stored << "\n";
    HarnessOptions o;
    o.settingsPath = file;
    Harness h("", o);
    EXPECT_FLOAT_EQ(pw::audio().volume(pw::SoundKind::Effect), c.volume) << c.stored;
    EXPECT_FLOAT_EQ(pw::audio().volume(pw::SoundKind::Voice), 1.f) << "absent: full";
    EXPECT_EQ(testutil::problemsMentioning("VOLUME_EFFECTS"), c.logged ? 1 : 0) << c.stored;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
