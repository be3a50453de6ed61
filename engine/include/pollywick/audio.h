// Audio: clips loaded by resource path ("numeros/2/translate_tts.7" finds the
// file with its extension), one-shots on a per-object player with a volume
// scale, stop. With no device the app goes on silent after one warning.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace pw {

// A clip knows its file at once and keeps its samples as the file has them (a
// voice: mono, 22 kHz), decoded on first use or by Audio's workers for clips
// loaded together. The device's format, four times the bytes for a voice, is
// made only to play it and given up when other clips need the room.
class AudioClip {
 public:
  AudioClip(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  Mix_Chunk* chunk() const;  // in the device's format; null when missing, unreadable or with no device
  float length() const;      // seconds; 0 when the file is missing or unreadable
  bool decoded() const { return state_.load(std::memory_order_acquire) == kDone; }  // never waits
  size_t bytes() const;  // what the decoded samples hold, 0 before

 private:
  friend class Audio;
  enum : int { kPending, kDecoding, kDone };
  // Decodes here unless a worker already is; then waits for it.
  void decode() const;
  // Claims the clip and decodes it; false when another thread has it.
  bool decodeIfPending() const;
  void report() const;

  std::string name_;
  std::string file_;  // empty when no file was found
  mutable std::atomic<int> state_{kPending};
  // Written once by whoever claimed the clip, read once state_ is kDone.
  mutable std::vector<uint8_t> samples_;
  mutable uint16_t format_ = 0;
  mutable int channels_ = 0, rate_ = 0;
  mutable std::string error_;
  // The main thread's alone.
  mutable bool reported_ = false;
  mutable Mix_Chunk* chunk_ = nullptr;
  mutable uint64_t lastPlayed_ = 0;
  mutable uint64_t lastAsked_ = 0;  // loaded or played: decoded samples unasked longest go first
};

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
