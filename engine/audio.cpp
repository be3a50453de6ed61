#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace pw {

constexpr int kChannels = 32;

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);
}

void AudioClip::decode() const {
  if (decoded_ || file_.empty() || !audio().isOpen()) return;
  decoded_ = true;
  chunk_ = Mix_LoadWAV(file_.c_str());
  if (!chunk_) {
    log().warn("cannot read sound " + file_ + ": " + Mix_GetError());
    return;
  }
  int freq = 0, channels = 0;
  Uint16 fmt = 0;
  if (Mix_QuerySpec(&freq, &fmt, &channels) && freq > 0 && channels > 0)
    length_ = static_cast<float>(chunk_->alen) / (freq * channels * (SDL_AUDIO_BITSIZE(fmt) / 8));
}

Mix_Chunk* AudioClip::chunk() const {
  decode();
  return chunk_;
}

float AudioClip::length() const {
  decode();
  return length_;
}

bool Audio::tryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  openerWhy_ = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

bool Audio::open(bool headless) {
  settle();
  if (opened_) return !silent_;
  if (headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  openerOk_ = tryOpen();
  opened_ = true;
  silent_ = true;
  if (!openerOk_) {
    // A machine without sound still plays: clips decode on the dummy device.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!tryOpen()) {
      log().warn("no audio at all (" + openerWhy_ + "); sounds are skipped");
      return false;
    }
    if (!headless) log().warn("no audio device (" + openerWhy_ + "); playing silently");
    Mix_AllocateChannels(kChannels);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  silent_ = headless;
  return !silent_;
}

void Audio::openInBackground() {
  if (opened_ || opener_.joinable()) return;
  // Only the first try runs there: the fallback sets the environment, which is
  // no job for a second thread.
  opener_ = std::thread([this] { openerOk_ = tryOpen(); });
}

void Audio::settle() {
  if (!opener_.joinable()) return;
  opener_.join();
  opened_ = true;
  silent_ = false;
  if (openerOk_) {
    Mix_AllocateChannels(kChannels);
    return;
  }
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  silent_ = true;
  if (!tryOpen()) {
    log().warn("no audio at all (" + openerWhy_ + "); sounds are skipped");
    return;
  }
  log().warn("no audio device (" + openerWhy_ + "); playing silently");
  Mix_AllocateChannels(kChannels);
}

void Audio::close() {
  settle();
  unloadAll();
  if (opened_) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  opened_ = false;
}

AudioClip* Audio::load(const std::string& resourcePath) {
  auto it = clips_.find(resourcePath);
  if (it != clips_.end()) return it->second.get();
  std::string file = findResource(resourcePath, {".ogg", ".wav", ""});
  if (file.empty()) log().warn("missing sound " + resourcePath + " (looked in " + resourceRoots() + ")");
  auto clip = std::make_unique<AudioClip>(resourcePath, std::move(file));
  AudioClip* raw = clip.get();
  clips_[resourcePath] = std::move(clip);
  return raw;
}

void Audio::unloadAll() {
  if (isOpen()) Mix_HaltChannel(-1);
  clips_.clear();
}

int Audio::play(AudioClip* clip, float volume) {
  if (!clip) return -1;
  played_.push_back({gameTime().time, clip->name(), volume});
  if (!isOpen() || silent_ || !clip->chunk()) return -1;
  int ch = Mix_PlayChannel(-1, clip->chunk(), 0);
  if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::clamp(volume * master_, 0.f, 1.f) * MIX_MAX_VOLUME));
  return ch;
}

void Audio::halt(int channel) {
  if (channel >= 0 && isOpen()) Mix_HaltChannel(channel);
}

void Audio::noteStop() { stopped_.push_back({gameTime().time, played_.size()}); }

bool Audio::channelPlaying(int channel, const AudioClip* clip) {
  return channel >= 0 && isOpen() && Mix_Playing(channel) && Mix_GetChunk(channel) == clip->chunk();
}

Audio& audio() {
  static Audio a;
  return a;
}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) return;
  std::erase_if(channels_, [](const Playing& p) { return !audio().channelPlaying(p.channel, p.clip); });
  int ch = audio().play(clip, volume * volumeScale);
  if (ch >= 0) channels_.push_back({ch, clip});
}

void AudioPlayer::Stop() {
  audio().noteStop();
  // A finished channel may already play another player's sound: leave it be.
  for (auto& p : channels_)
    if (audio().channelPlaying(p.channel, p.clip)) audio().halt(p.channel);
  channels_.clear();
}

bool AudioPlayer::isPlaying() const {
  return std::any_of(channels_.begin(), channels_.end(),
                     [](const Playing& p) { return audio().channelPlaying(p.channel, p.clip); });
}

}  // namespace pw
