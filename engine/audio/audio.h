// The audio service: the device (opened in the background, silent when
// there is none), the clips by resource path and the workers that decode them
// ahead of play, and the record of what played, for the headless runner's
// dumps. Scripts reach sound only through their players and pw::loadClip.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pollywick/audio.h"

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
  mutable bool missingUnsaid_ = false;  // no file yet, and not reported while its language was on its way
  mutable Mix_Chunk* chunk_ = nullptr;
  mutable uint64_t lastPlayed_ = 0;
  mutable uint64_t lastAsked_ = 0;  // loaded or played: decoded samples unasked longest go first
};

struct PlayedSound {
  double time;
  std::string clip;
  float volume;
};

// A player's stop(), with how many sounds had been played before it: what was
// cut off shows even on the silent headless device.
struct StoppedPlayer {
  double time;
  size_t playedBefore;
};

class Audio {
 public:
  ~Audio();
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
  // The clips whose files were missing look for them again: a browser puts
  // the other languages' voices in place after the first frame, and a game
  // may have asked for them before.
  void findMissing();
  // Languages whose voices are still on their way, as bits 1 << L (a browser
  // fetches the other languages' after the first frame): a voice of theirs
  // not there yet is reported missing only if it is still missing once its
  // language is in. Looks for the missing clips again.
  void setVoicesPending(unsigned languages);
  // The same as load() for each path, decoded ahead of play by worker threads
  // so that the caller does not wait: a clip played before its turn is
  // decoded there and then, or waited for if a worker has it.
  std::vector<AudioClip*> loadAll(const std::vector<std::string>& resourcePaths);
  // Once a frame: reports clips the workers could not read. Headless runs
  // finish every queued clip first, so they stay reproducible.
  void update();
  // Waits until every clip handed to the workers is decoded.
  void finishDecoding();
  // Threads for loadAll (at most 8 by default); 0 leaves queued clips to
  // first use and to finishDecoding().
  void setDecodeThreads(unsigned n);
  void unloadAll();
  // What the clips made for playing hold in the device's format.
  size_t deviceBytes() const;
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
  bool channelPlaying(int channel, const AudioClip* clip) const;

 private:
  // Joins the background opening, if any, and finishes it here.
  void settle();
  void finishOpening();
  bool tryOpen();
  std::thread opener_;
  bool openerOk_ = false;
  std::string openerWhy_;
  void stopWorkers();
  void work();
  void makeRoom(const AudioClip* keep);
  // Gives up the decoded samples of the clips asked for least lately while
  // they hold more than a budget: a long session meets every clip of three
  // languages, and a clip given up is decoded again when asked for.
  void trimDecoded();
  bool trimDue_ = false;

  bool opened_ = false;
  bool silent_ = true;
  float master_ = 1;
  float kindVolume_[2] = {1, 1};
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  unsigned voicesPending_ = 0;
  bool onItsWay(const std::string& path) const;
  std::vector<PlayedSound> played_;
  std::vector<StoppedPlayer> stopped_;
  uint64_t plays_ = 0, asks_ = 0;

  bool headless_ = false;
  unsigned decodeThreads_ = 8;
  std::vector<std::thread> workers_;
  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<const AudioClip*> queue_;     // guarded by queueMutex_
  bool stopping_ = false;                  // guarded by queueMutex_
  std::vector<const AudioClip*> watched_;  // handed to the workers, not reported yet
};

Audio& audio();

}  // namespace pw
