// Audio: clips found by resource path with their real length, a missing clip
// reported once, clips loaded together decoded ahead of play, and the record
// of what was played (what dumps show).
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/platform/engine_side.h"
#include "pollywick/clock.h"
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
  player.playOneShot(tone);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_FALSE(pw::audio().silent()) << "a window's device plays, on SDL's dummy driver here";
  EXPECT_NEAR(tone->length(), 0.25f, 0.005f);
  pw::audio().close();
  pw::audio().openInBackground();  // closed again before anything asked
  pw::audio().close();
  pw::audio().open(true);
}

// At start many threads meet SDL at once (the first scene's raster workers,
// the device opening). SDL finds the CPU's features on first use without a
// lock, and a race there could lose SSE2 for good: every effect then failed
// with "No conversion from source format to float available" for the whole
// session. Fresh processes race 32 threads the moment they start (before the
// fix about one in thirty lost SSE2); each must still convert a mono effect
// for a stereo device.
TEST(Audio, ThreadsRacingThroughSdlAtStartLeaveSoundsConvertible) {
  if (std::getenv("POLLYWICK_RACE_CHILD")) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 32; ++i)
      threads.emplace_back([&] {
        while (!go) {
        }
        SDL_FreeSurface(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888));
      });
    go = true;
    for (auto& t : threads) t.join();
    SDL_AudioCVT cvt;
    EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 44100, AUDIO_S16SYS, 2, 44100), 0) << SDL_GetError();
    return;  // the child's exit status says how it went
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  int failed = 0;
  for (int run = 0; run < 80; ++run) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("POLLYWICK_RACE_CHILD", "1", 1);
      execl("/proc/self/exe", "pollywick_tests", filter.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127);
    failed += WEXITSTATUS(status) != 0;
  }
  EXPECT_EQ(failed, 0) << "of 80 starts, " << failed << " could no longer convert sounds";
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
  player.playOneShot(missing);
  EXPECT_FALSE(player.isPlaying());
  player.playOneShot(pw::audio().load("sounds/test_tone"));
  EXPECT_TRUE(player.isPlaying());
  player.stop();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(testutil::problemsMentioning("sounds/no_such_sound"), 1);
}

// A browser fetches the other languages' voices after the first frame: one
// of theirs asked for meanwhile is not reported missing unless it is still
// missing once its language is in; anything else missing is said at once.
TEST(Audio, AVoiceOnItsWayIsReportedMissingOnlyIfItStaysMissing) {
  Harness h;
  pw::audio().setVoicesPending(1u << 2 | 1u << 3);
  for (const char* later : {"formes/2/999", "frases/3/no_such_phrase", "numeros/2/translate_tts.999"})
    pw::audio().load(later);
  pw::audio().load("formes/1/999");          // the language already in
  pw::audio().load("sounds/no_such_sound");  // not a voice
  EXPECT_EQ(testutil::problemsMentioning("missing sound"), 2);
  EXPECT_EQ(testutil::problemsMentioning("formes/1/999"), 1);
  pw::audio().setVoicesPending(1u << 3);  // Spanish in, Portuguese still coming
  EXPECT_EQ(testutil::problemsMentioning("formes/2/999"), 1);
  EXPECT_EQ(testutil::problemsMentioning("numeros/2/translate_tts.999"), 1);
  EXPECT_EQ(testutil::problemsMentioning("frases/3/no_such_phrase"), 0);
  pw::audio().setVoicesPending(0);
  pw::audio().findMissing();
  EXPECT_EQ(testutil::problemsMentioning("frases/3/no_such_phrase"), 1);
  EXPECT_EQ(testutil::problemsMentioning("missing sound"), 5) << "each once";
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
  player.playOneShot(pw::audio().load("sounds/not_a_sound"));
  EXPECT_FALSE(player.isPlaying());
  player.playOneShot(pw::audio().load("sounds/test_tone"));
  EXPECT_TRUE(player.isPlaying()) << "decoded when played";
}

std::vector<std::string> spokenWords(int language, int count) {
  std::vector<std::string> out;
  for (int n = 1; n <= count; ++n) out.push_back("formes/" + std::to_string(language) + "/" + std::to_string(n));
  return out;
}

std::vector<uint8_t> bytesOf(const pw::AudioClip* c) {
  Mix_Chunk* m = c->chunk();
  return m ? std::vector<uint8_t>(m->abuf, m->abuf + m->alen) : std::vector<uint8_t>();
}

// Loaded together or one by one, a clip plays the same samples for the same
// length; a path named twice is one clip and a missing one is warned about once.
TEST(Audio, ClipsLoadedTogetherEqualClipsLoadedOneByOne) {
  Harness h;
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  const std::vector<std::string> paths = {"formes/1/1",           "sounds/test_tone", "formes/3/137",
                                          "sounds/no_such_sound", "formes/1/1",       "sounds/touch"};
  std::vector<std::vector<uint8_t>> alone;
  std::vector<float> lengths;
  for (const std::string& p : paths) {
    lengths.push_back(pw::audio().load(p)->length());
    alone.push_back(bytesOf(pw::audio().load(p)));
  }
  pw::audio().unloadAll();
  pw::EngineLog::clear();
  std::vector<pw::AudioClip*> together = pw::audio().loadAll(paths);
  ASSERT_EQ(together.size(), paths.size());
  EXPECT_EQ(together[0], together[4]);
  pw::audio().finishDecoding();
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(together[i]->name(), paths[i]);
    EXPECT_EQ(pw::audio().load(paths[i]), together[i]) << "kept like any loaded clip";
    EXPECT_TRUE(together[i]->decoded() || alone[i].empty());
    EXPECT_FLOAT_EQ(together[i]->length(), lengths[i]);
    EXPECT_EQ(bytesOf(together[i]), alone[i]);
  }
  EXPECT_EQ(pw::log().problems().size(), 1u) << "the missing one, once";
}

// The first frame does not wait for the clips; one played before the workers
// reach it is decoded there and then and plays, whatever state it was in.
TEST(Audio, AClipAskedForBeforeItIsReadyStillPlays) {
  Harness h;
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  struct Restore {
    ~Restore() { pw::audio().setDecodeThreads(8); }
  } restore;
  pw::audio().setDecodeThreads(0);  // nothing decodes until asked: every clip is still waiting
  std::vector<pw::AudioClip*> clips = pw::audio().loadAll(spokenWords(2, 5));
  for (pw::AudioClip* c : clips) EXPECT_FALSE(c->decoded()) << c->name();
  pw::AudioPlayer player;
  player.playOneShot(clips[3]);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(clips[3]->decoded());
  EXPECT_FALSE(clips[4]->decoded()) << "only what was asked for";
  EXPECT_GT(clips[1]->length(), 0.2f);
  pw::audio().finishDecoding();
  for (pw::AudioClip* c : clips) EXPECT_TRUE(c->decoded()) << c->name();

  // With the workers busy, a clip may be waiting, in a worker's hands or done.
  pw::audio().setDecodeThreads(8);
  for (int language = 1; language <= 3; ++language) {
    SCOPED_TRACE(language);
    std::vector<pw::AudioClip*> words = pw::audio().loadAll(spokenWords(language, 137));
    player.stop();
    player.playOneShot(words.back());
    EXPECT_TRUE(player.isPlaying());
    player.playOneShot(words[68]);
    EXPECT_GT(words[68]->length(), 0.2f);
  }
  EXPECT_TRUE(pw::log().problems().empty());
}

// Leaving while the workers decode, or closing the device, loses nothing and
// crashes nothing: the clips come back when loaded again.
TEST(Audio, UnloadingWhileClipsDecodeIsSafe) {
  Harness h;
  for (int round = 0; round < 3; ++round) {
    pw::audio().loadAll(spokenWords(1 + round, 137));
    pw::audio().unloadAll();
  }
  pw::audio().loadAll(spokenWords(1, 137));
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  std::vector<pw::AudioClip*> again = pw::audio().loadAll(spokenWords(1, 3));
  EXPECT_GT(again[2]->length(), 0.2f);
  EXPECT_NE(again[2]->chunk(), nullptr);
  EXPECT_TRUE(pw::log().problems().empty());
}

// A clip that cannot be read is reported with its file once, as soon as the
// workers meet it, even if it is never played; it then plays nothing.
TEST(Audio, AnUnreadableClipLoadedTogetherIsReportedWithItsFileOnce) {
  struct Case {
    const char* path;
    const char* why;
  } cases[] = {
      {"sounds/not_a_sound", "neither Ogg Vorbis nor WAV"},
      {"sounds/damaged", "damaged Ogg Vorbis data"},
      // Valid pages whose last granule position (the length) lies, checksums
      // made right: sized from that field, the buffer took 4 GB (2^31), threw
      // std::bad_alloc (2^40) or std::length_error (2^62).
      {"sounds/length_lies_2e31", "length field claims 2147483648 samples, more than its 8805 bytes can hold"},
      {"sounds/length_lies_2e40", "length field claims 1099511627776 samples"},
      {"sounds/length_lies_2e62", "length field claims 4611686018427387904 samples"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.path);
    Harness h;  // headless: the next step finishes the workers' queue
    std::vector<pw::AudioClip*> clips = pw::audio().loadAll({"formes/1/2", c.path});
    const std::string file = clips[1]->file();
    ASSERT_FALSE(file.empty());
    h.advance(1.0 / 64);
    ASSERT_EQ(testutil::problemsMentioning(file), 1);
    EXPECT_EQ(testutil::problemsMentioning(c.why), 1);
    EXPECT_EQ(clips[1]->length(), 0.f);
    EXPECT_EQ(clips[1]->chunk(), nullptr);
    pw::AudioPlayer player;
    player.playOneShot(clips[1]);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(testutil::problemsMentioning(file), 1) << "not again when played";
    EXPECT_GT(clips[0]->length(), 0.2f) << "the others are unharmed";
  }
}

// Clips keep the device's format (four times a voice's bytes) only while they
// are needed: after a whole game's words have been played, a few seconds'
// worth is kept, and every one still plays when asked again.
TEST(Audio, PlayedClipsKeepTheDeviceFormatWithinABudget) {
  Harness h;
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  std::vector<pw::AudioClip*> words = pw::audio().loadAll(spokenWords(3, 137));
  pw::audio().finishDecoding();
  size_t compact = 0, played = 0;
  pw::AudioPlayer player;
  for (pw::AudioClip* w : words) {
    compact += w->bytes();
    player.playOneShot(w);
    ASSERT_TRUE(player.isPlaying()) << w->name();
    played += static_cast<size_t>(w->chunk()->alen);
    player.stop();
  }
  EXPECT_LT(compact, 10u << 20) << "a game's words, compact, within 10 MiB";
  EXPECT_GT(played, 3 * compact) << "the device's format is several times larger";
  EXPECT_LE(pw::audio().deviceBytes(), (2u << 20) + 400'000u);
  player.playOneShot(words.front());
  EXPECT_TRUE(player.isPlaying()) << "given up, and made again";
}

// A long session meets every word and number of three languages: what stays
// decoded is held to a budget, the clips asked for least lately given up
// first, and any of them plays again when asked.
TEST(Audio, DecodedClipsStayWithinABudgetOverALongSession) {
  Harness h;
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  std::vector<pw::AudioClip*> all;
  for (int language = 1; language <= 3; ++language) {
    for (pw::AudioClip* c : pw::audio().loadAll(spokenWords(language, 137))) all.push_back(c);
    std::vector<std::string> numbers;
    for (int n = 1; n <= 100; ++n)
      numbers.push_back("numeros/" + std::to_string(language) + "/translate_tts." + std::to_string(n));
    for (pw::AudioClip* c : pw::audio().loadAll(numbers)) all.push_back(c);
    pw::audio().finishDecoding();
    h.advance(1.0 / 64);
  }
  size_t held = 0, everything = 0;
  for (pw::AudioClip* c : all) held += c->bytes();
  EXPECT_LE(held, (24u << 20) + (1u << 20));
  EXPECT_TRUE(all.back()->decoded()) << "the latest are kept";
  EXPECT_FALSE(all.front()->decoded()) << "the oldest went first";
  pw::AudioPlayer player;
  player.playOneShot(all.front());
  EXPECT_TRUE(player.isPlaying()) << "decoded again when asked";
  for (pw::AudioClip* c : all) everything += c->length() > 0;
  EXPECT_EQ(everything, all.size());
  EXPECT_TRUE(pw::log().problems().empty());
}

TEST(Audio, OneShotsAreRecordedWithGameTimeClipAndVolume) {
  Harness h;
  pw::AudioPlayer player;
  player.volume = 0.5f;
  h.advance(0.5);
  player.playOneShot(pw::audio().load("sounds/touch"), 0.8f);
  h.advance(0.25);
  player.playOneShot(pw::audio().load("numeros/2/translate_tts.7"));
  player.playOneShot(nullptr);  // no clip: nothing to record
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
    player.playOneShot(pw::audio().load(c.clip), 0.8f);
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
