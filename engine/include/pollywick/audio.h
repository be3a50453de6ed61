// Audio: clips loaded by resource path ("numeros/2/translate_tts.7" finds the
// file with its extension), one-shots on a per-object player with a volume
// scale, stop. With no device the app goes on silent after one warning.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pw {

// A sound loaded by resource path (pw::loadClip): scripts hold it and play it
// on a player; what it holds is the engine's (engine/audio/audio.h).
class AudioClip;

// What a clip is, for the two volumes a parent sets: spoken words and
// numbers are voices, everything else is an effect.
enum class SoundKind { Effect, Voice };
SoundKind soundKindOf(const std::string& resourcePath);

// The stored volumes, in percent (0 .. 100, 100 when absent).
inline constexpr const char* kEffectsVolumeKey = "VOLUME_EFFECTS";
inline constexpr const char* kVoicesVolumeKey = "VOLUME_VOICES";

// The volume a parent set for a kind, 0 .. 1.
float soundVolume(SoundKind k);
// Percent, held within 0 .. 100: applied at once and stored.
void setSoundVolume(SoundKind k, int percent);

// The audio player of one scene object.
class AudioPlayer {
 public:
  ~AudioPlayer();
  void playOneShot(AudioClip* clip, float volumeScale = 1.f);
  void stop();
  bool isPlaying() const;
  float volume = 1;

 private:
  struct Playing {
    int channel;
    AudioClip* clip;
  };
  std::vector<Playing> channels_;
};

}  // namespace pw
