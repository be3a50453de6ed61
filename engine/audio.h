// Audio: clips loaded by resource path ("numeros/2/translate_tts.7" finds the
// file with its extension), one-shots on a per-object player with a volume
// scale, stop. With no device the app goes on silent after one warning.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace pw {

class AudioClip {
 public:
  AudioClip(std::string name, Mix_Chunk* chunk, float length)
      : name_(std::move(name)), chunk_(chunk), length_(length) {}
  ~AudioClip();
  const std::string& name() const { return name_; }
  Mix_Chunk* chunk() const { return chunk_; }
  float length() const { return length_; }  // seconds; 0 when the file is missing

 private:
  std::string name_;
  Mix_Chunk* chunk_;
  float length_;
};

struct PlayedSound {
  double time;
  std::string clip;
  float volume;
};

class Audio {
 public:
  // Opens the device; headless always uses SDL's dummy driver.
  bool open(bool headless);
  void close();
  bool silent() const { return silent_; }
  // Always returns a clip: a missing file is reported once and plays nothing.
  AudioClip* load(const std::string& resourcePath);
  // The same as load() for each path, with the files decoded in parallel.
  std::vector<AudioClip*> loadAll(const std::vector<std::string>& resourcePaths);
  void unloadAll();
  std::vector<PlayedSound>& played() { return played_; }
  void setMasterVolume(float v) { master_ = v; }

  // Channel-level calls for AudioPlayer.
  int play(AudioClip* clip, float volume);
  void halt(int channel);
  bool channelPlaying(int channel, const AudioClip* clip) const;

 private:
  AudioClip* keep(const std::string& resourcePath, const std::string& file, Mix_Chunk* chunk, const std::string& error);
  bool opened_ = false;
  bool silent_ = true;
  float master_ = 1;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  std::vector<PlayedSound> played_;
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
