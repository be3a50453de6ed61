/*
 * Opens the sound device through SDL_mixer, turns resource paths into cached clips, and plays them
 * on mixer channels. A clip gets its samples on first use through decode, or ahead of time through
 * loadAll, which decodes on worker threads and hands the result to adopt. AudioPlayer asks the
 * single Audio object for a channel and remembers which clip it put there, since the mixer reuses
 * channels. A device opening started in the background is completed by settle, which isOpen and
 * silent call before they answer. Clips must be freed while the mixer is still open, so close
 * unloads them first.
 */
#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <utility>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/settings.h"

namespace pw {

constexpr int kChannels = 32;

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);
}

void AudioClip::decode() const {
  // Without a device there is no format to convert to, so decoded_ stays false and a later call
  // tries again.
  if (decoded_ || file_.empty() || !audio().isOpen()) return;
  // Set before the read, so an unreadable file is tried and warned about once, not on each play.
  decoded_ = true;
  chunk_ = Mix_LoadWAV(file_.c_str());
  if (!chunk_) {
    log().warn("cannot read sound " + file_ + ": " + Mix_GetError());
    return;
  }
  adopt(chunk_);
}

void AudioClip::adopt(Mix_Chunk* chunk) const {
  decoded_ = true;
  chunk_ = chunk;
  if (!chunk_) return;
  int freq = 0, channels = 0;
  Uint16 fmt = 0;
  // Bytes divided by bytes per second: at 44100 Hz, 2 channels and 16 bits that is 176400, so
  // 88200 bytes last 0.5 s. The device's format is the right one here because the chunk has
  // already been converted to it.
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
  // Copied before the subsystem is shut down, which may replace SDL's error text.
  openerWhy_ = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

bool Audio::open(bool headless) {
  settle();
  // A second call changes nothing, whatever its headless argument; it only reports whether sound
  // is audible.
  if (opened_) return !silent_;
  // SDL picks its driver when the audio subsystem starts, so this must come before tryOpen.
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
  // Headless keeps a working device, so clips decode and have lengths, but play starts no channel.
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
  // A joinable thread is the mark of an unfinished opening. The join clears it, so the steps below
  // run once and later calls return here.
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
  // The order matters: the opening must be finished, and unloadAll needs opened_ still true to
  // halt the channels before their chunks go.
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
  // Missing files are cached too, which keeps their warning to one. The map owns the clip through
  // a pointer, so the address returned stays valid as the map grows, until unloadAll.
  clips_[resourcePath] = std::move(clip);
  return raw;
}

namespace {

struct DeviceSpec {
  int freq = 0, channels = 0;
  Uint16 format = 0;
};

// An Ogg Vorbis file decoded and converted to the device's format, into a
// buffer SDL_mixer may free; false if it is not one. Safe from any thread,
// unlike Mix_LoadWAV, which serialises on the mixer's lock.
bool decodeVorbis(const std::string& file, const DeviceSpec& dev, Uint8*& buf, Uint32& len, std::string& error) {
  OggVorbis_File vf;
  // The result says whether the file is Ogg Vorbis, not whether decoding worked: later failures
  // return true with buf still null and error set.
  if (ov_fopen(file.c_str(), &vf) != 0) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  std::vector<char> pcm;
  char chunk[16384];
  int section = 0;
  for (;;) {
    // Asks for signed 16-bit samples in the machine's byte order. A call may fill only part of the
    // chunk, so reading goes on until it returns 0.
    long n = ov_read(&vf, chunk, sizeof chunk, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) {
      error = "damaged Ogg Vorbis data";
      ov_clear(&vf);
      return true;
    }
    pcm.insert(pcm.end(), chunk, chunk + n);
  }
  // info points into vf, so its values are copied before ov_clear releases them.
  const int rate = static_cast<int>(info->rate), channels = info->channels;
  ov_clear(&vf);
  // The voices are mono at half the device's rate: doubled here with a
  // four-point interpolation, several times quicker than SDL's resampler.
  if (dev.format == AUDIO_S16SYS && channels == 1 && dev.channels >= 1 && dev.freq == 2 * rate) {
    const auto* in = reinterpret_cast<const Sint16*>(pcm.data());
    // One second at 22050 Hz mono is n = 22050 samples; it becomes 44100 frames, or 176400 bytes
    // in stereo.
    const size_t n = pcm.size() / 2, outFrames = 2 * n, outChannels = static_cast<size_t>(dev.channels);
    len = static_cast<Uint32>(outFrames * outChannels * 2);
    // An empty clip still gets one byte, so a null buffer can only mean failure.
    buf = static_cast<Uint8*>(SDL_malloc(len ? len : 1));
    if (!buf) {
      error = "out of memory";
      return true;
    }
    auto* out = reinterpret_cast<Sint16*>(buf);
    // Neighbours beyond either end count as silence, so the first and last samples need no special
    // case.
    auto at = [&](ptrdiff_t i) { return i < 0 || static_cast<size_t>(i) >= n ? 0 : in[i]; };
    for (size_t i = 0; i < n; ++i) {
      const auto k = static_cast<ptrdiff_t>(i);
      // The weights add up to 16, which keeps a steady level unchanged. Samples 100, 200, 300, 400
      // give (-100 + 1800 + 2700 - 400) / 16 = 250, midway between the inner two.
      const int half = (-at(k - 1) + 9 * at(k) + 9 * at(k + 1) - at(k + 2)) / 16;
      // Loud peaks can overshoot: 0, 32767, 32767, 0 gives 36862, which would wrap to a negative
      // sample without the clamp.
      const Sint16 mid = static_cast<Sint16>(std::clamp(half, -32768, 32767));
      for (size_t c = 0; c < outChannels; ++c) {
        // Channels are interleaved: in stereo, input sample 3 fills slots 12 and 13, and its
        // midpoint 14 and 15.
        out[(2 * i) * outChannels + c] = in[i];
        out[(2 * i + 1) * outChannels + c] = mid;
      }
    }
    return true;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), rate, dev.format,
                        static_cast<Uint8>(dev.channels), dev.freq) < 0) {
    error = SDL_GetError();
    return true;
  }
  cvt.len = static_cast<int>(pcm.size());
  // SDL converts in place, so the buffer must hold the largest intermediate size, len times
  // len_mult.
  cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult)));
  if (!cvt.buf) {
    error = "out of memory";
    return true;
  }
  SDL_memcpy(cvt.buf, pcm.data(), pcm.size());
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    SDL_free(cvt.buf);
    error = SDL_GetError();
    return true;
  }
  buf = cvt.buf;
  len = static_cast<Uint32>(cvt.len_cvt);
  return true;
}

}  // namespace

std::vector<AudioClip*> Audio::loadAll(const std::vector<std::string>& resourcePaths) {
  std::vector<AudioClip*> out;
  std::vector<AudioClip*> todo;
  for (const std::string& p : resourcePaths) {
    AudioClip* c = load(p);
    out.push_back(c);
    // The result keeps repeated paths, but the work list does not: two jobs for one clip would
    // make two chunks, and adopt would lose the first.
    if (!c->decoded() && !c->file().empty() && std::find(todo.begin(), todo.end(), c) == todo.end()) todo.push_back(c);
  }
  DeviceSpec dev;
  if (!opened_ || todo.empty() || !Mix_QuerySpec(&dev.freq, &dev.format, &dev.channels)) return out;
  struct Job {
    bool vorbis = false;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    std::string error;
  };
  // Sized before the threads start, so no slot moves; each worker writes only the slots it drew
  // and needs no lock.
  std::vector<Job> jobs(todo.size());
  std::atomic<size_t> next{0};
  // hardware_concurrency may return 0, hence the floor of 1. With 16 hardware threads, 3 clips get
  // 3 workers and 40 clips get 8.
  const size_t workers = std::min<size_t>({todo.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      // The atomic increment gives each index to one worker, so a long clip does not hold up the
      // rest.
      for (size_t i = next++; i < todo.size(); i = next++)
        jobs[i].vorbis = decodeVorbis(todo[i]->file(), dev, jobs[i].buf, jobs[i].len, jobs[i].error);
    });
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < todo.size(); ++i) {
    Job& j = jobs[i];
    if (!j.vorbis) {
      todo[i]->decode();  // not Ogg Vorbis: read here as on first use
      continue;
    }
    // The mixer takes the buffer as it is, without copying or converting it, which is why the
    // workers already produced the device's format.
    Mix_Chunk* chunk = j.buf ? Mix_QuickLoad_RAW(j.buf, j.len) : nullptr;
    if (chunk)
      chunk->allocated = 1;  // Mix_FreeChunk frees the buffer with the chunk
    else if (j.buf)
      SDL_free(j.buf);
    if (!chunk) log().warn("cannot read sound " + todo[i]->file() + ": " + (j.error.empty() ? "no memory" : j.error));
    // A null chunk is adopted as well: it marks the clip as decoded, so it is not read and
    // reported again.
    todo[i]->adopt(chunk);
  }
  return out;
}

void Audio::unloadAll() {
  // Channels may still be reading these chunks, so they stop before the clips free them. Clip
  // pointers handed out earlier are invalid afterwards.
  if (isOpen()) Mix_HaltChannel(-1);
  clips_.clear();
}

// Only the start of the path counts: "formes/2/7" is a voice, while "x/formes/2" is an effect.
SoundKind soundKindOf(const std::string& path) {
  for (const char* voice : {"numeros/", "formes/", "animales/", "idiomas/"})
    if (path.rfind(voice, 0) == 0) return SoundKind::Voice;
  return SoundKind::Effect;
}

void Audio::setVolume(SoundKind k, float v) { kindVolume_[static_cast<int>(k)] = std::clamp(v, 0.f, 1.f); }

void Audio::loadVolumes() {
  for (auto [kind, key] :
       {std::pair{SoundKind::Effect, kEffectsVolumeKey}, std::pair{SoundKind::Voice, kVoicesVolumeKey}}) {
    int32_t v = settings().GetInt(key, 100);
    // Logged before clamping so the message shows the stored number: 130 is reported and used as
    // 100. The store itself is not rewritten.
    if (v < 0 || v > 100) {
      log().warn(std::string("settings: ") + key + "=" + std::to_string(v) + " is outside 0..100; using " +
                 (v < 0 ? "0" : "100"));
      v = std::clamp(v, 0, 100);
    }
    setVolume(kind, static_cast<float>(v) / 100.f);
  }
}

void Audio::storeVolume(SoundKind k, int percent) {
  percent = std::clamp(percent, 0, 100);
  // Sounds already playing keep their level, because play applies the kind's volume only when a
  // sound starts.
  audio().setVolume(k, static_cast<float>(percent) / 100.f);
  settings().SetInt(k == SoundKind::Voice ? kVoicesVolumeKey : kEffectsVolumeKey, percent);
}

int Audio::play(AudioClip* clip, float volume) {
  if (!clip) return -1;
  volume *= this->volume(soundKindOf(clip->name()));
  // Recorded before the device is checked, so silent runs list their sounds too. The master volume
  // is not part of the recorded figure.
  played_.push_back({gameTime().time, clip->name(), volume});
  if (!isOpen() || silent_ || !clip->chunk()) return -1;
  // -1 asks for any free channel and 0 means no repeats. With all channels busy the result is -1
  // and the sound is dropped.
  int ch = Mix_PlayChannel(-1, clip->chunk(), 0);
  // Set for each sound, since a channel keeps the volume of its previous one. A product of 0.25
  // gives 32 of the mixer's 128.
  if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::clamp(volume * master_, 0.f, 1.f) * MIX_MAX_VOLUME));
  return ch;
}

void Audio::halt(int channel) {
  // The mixer reads -1 as every channel, so play's failure value must not get through.
  if (channel >= 0 && isOpen()) Mix_HaltChannel(channel);
}

void Audio::noteStop() { stopped_.push_back({gameTime().time, played_.size()}); }

bool Audio::channelPlaying(int channel, const AudioClip* clip) {
  // Comparing chunks tells this clip from another one that has since been given the same channel.
  return channel >= 0 && isOpen() && Mix_Playing(channel) && Mix_GetChunk(channel) == clip->chunk();
}

Audio& audio() {
  static Audio a;
  return a;
}

// Destroying a player does not halt its sounds; they play to their end unless Stop was called.
AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) return;
  // Drops finished entries first, so the list does not grow with each sound played.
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
  // On a silent device play returns no channel, so the list stays empty and this is false.
  return std::any_of(channels_.begin(), channels_.end(),
                     [](const Playing& p) { return audio().channelPlaying(p.channel, p.clip); });
}

}  // namespace pw
