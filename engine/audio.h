// Audio: clips loaded by resource path ("numeros/2/translate_tts.7" finds the
// file with its extension), one-shots on a per-object player with a volume
// scale, stop. With no device the app goes on silent after one warning.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace pw {

// A clip knows its file at once but decodes it on first use (played, or its
// length asked for), so a scene that lists hundreds of clips opens at once.
class AudioClip {
 public:
  AudioClip(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}
  ~AudioClip();
  const std::string& file() const { return file_; }
  bool decoded() const { return decoded_; }
  const std::string& name() const { return name_; }
  Mix_Chunk* chunk() const;  // null when the file is missing or unreadable
  float length() const;      // seconds; 0 when the file is missing

 private:
  friend class Audio;
  void decode() const;
  void adopt(Mix_Chunk* chunk) const;  // decoded elsewhere
  std::string name_;
  std::string file_;  // empty when no file was found
  mutable bool decoded_ = false;
  mutable Mix_Chunk* chunk_ = nullptr;
  mutable float length_ = 0;
};

// What a clip is, for the two volumes a parent sets: spoken words and
// numbers are voices, everything else is an effect.
enum class SoundKind { Effect, Voice };
SoundKind soundKindOf(const std::string& resourcePath);

// The stored volumes, in percent (0 .. 100, 100 when absent).
inline constexpr const char* kEffectsVolumeKey = "VOLUME_EFFECTS";
inline constexpr const char* kVoicesVolumeKey = "VOLUME_VOICES";

struct PlayedSound {
  double time;
  std::string clip;
  float volume;
};

// A player's Stop, with how many sounds had been played before it: what was
// cut off shows even on the silent headless device.
struct StoppedPlayer {
  double time;
  size_t playedBefore;
};

class Audio {
 public:
  // Opens the device; headless always uses SDL's dummy driver.
  bool open(bool headless);
  // Starts opening the device off the main thread (its probe is slow on a
  // machine without sound); whatever needs the device first waits for it.
  void openInBackground();
  void close();
  bool silent() {
    settle();
    return silent_;
  }
  bool isOpen() {
    settle();
    return opened_;
  }
  // Always returns a clip: a missing file is reported once and plays nothing.
  AudioClip* load(const std::string& resourcePath);
  // The same as load() for each path, but decoded now and in parallel: for a
  // scene that must not decode during play.
  std::vector<AudioClip*> loadAll(const std::vector<std::string>& resourcePaths);
  void unloadAll();
  // The volume asked for, times the clip's kind volume: what really plays.
  std::vector<PlayedSound>& played() { return played_; }
  std::vector<StoppedPlayer>& stopped() { return stopped_; }
  void setMasterVolume(float v) { master_ = v; }
  // 0 .. 1 for each kind; stored in the settings by storeVolume.
  void setVolume(SoundKind k, float v);
  float volume(SoundKind k) const { return kindVolume_[static_cast<int>(k)]; }
  // Reads both from the settings store (out of range: clamped, and logged).
  void loadVolumes();
  // Percent, held within 0 .. 100: applied at once and stored.
  static void storeVolume(SoundKind k, int percent);

  // Channel-level calls for AudioPlayer.
  int play(AudioClip* clip, float volume);
  void halt(int channel);
  void noteStop();
  bool channelPlaying(int channel, const AudioClip* clip);

 private:
  // Joins the background opening, if any, and finishes it here.
  void settle();
  bool tryOpen();
  std::thread opener_;
  bool openerOk_ = false;
  std::string openerWhy_;
  bool opened_ = false;
  bool silent_ = true;
  float master_ = 1;
  float kindVolume_[2] = {1, 1};
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  std::vector<PlayedSound> played_;
  std::vector<StoppedPlayer> stopped_;
};

Audio& audio();

// The audio player of one scene object.
class AudioPlayer {
 public:
  ~AudioPlayer();
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.f);
  void Stop();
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
