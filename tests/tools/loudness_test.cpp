// How loud the shipped clips are, as the engine decodes them: the animals'
// own calls stand beside their spoken names, so they must sit at the voices'
// level rather than jump out or vanish under them.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "pollywick/paths.h"
#include "tests/harness.h"

namespace {

// RMS of a clip in dB below full scale, from its samples in the device format.
double rmsDb(pw::AudioClip* clip) {
  Mix_Chunk* m = clip ? clip->chunk() : nullptr;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!m || !Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || m->alen < 2) return -200;
  const auto* s = reinterpret_cast<const int16_t*>(m->abuf);
  const size_t n = m->alen / 2;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return 10 * std::log10(std::max(1e-20, sum / static_cast<double>(n)) / (32768.0 * 32768.0));
}

TEST(Loudness, AnimalCallsAndSpokenInstructionsSitAtTheLevelOfTheSpokenNames) {
  Harness h;
  pw::audio().close();
  ASSERT_TRUE(pw::audio().open(false));
  std::vector<double> voices;
  for (int n = 0; n < 72; n += 7) voices.push_back(rmsDb(pw::audio().load("animales/1/" + std::to_string(n))));
  std::sort(voices.begin(), voices.end());
  const double voice = voices[voices.size() / 2];
  EXPECT_NEAR(voice, -18, 2) << "the voices' own level";
  int calls = 0;
  for (int n = 0; n < 72; ++n) {
    std::string path = "sounds/animals/" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    if (pw::findResource(path, {".ogg"}).empty()) continue;
    ++calls;
    EXPECT_NEAR(rmsDb(pw::audio().load(path)), voice, 2) << path;
  }
  EXPECT_EQ(calls, 49) << "every animal with a call of its own";
  // The instructions and the praise come in between the words: as loud.
  for (int lang = 1; lang <= 3; ++lang)
    for (const char* phrase : {"frog", "words", "win", "lose", "rest"}) {
      std::string path = "frases/" + std::to_string(lang) + "/" + phrase;
      EXPECT_NEAR(rmsDb(pw::audio().load(path)), voice, 2) << path;
    }
}

}  // namespace
