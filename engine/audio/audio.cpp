#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/paths.h"
#include "pollywick/port.h"
#include "pollywick/settings.h"

namespace pw {

constexpr int kChannels = 32;
// Clips kept in the device's format besides the ones playing: a few seconds
// of sound, so a word or a pop played again is not converted again.
constexpr size_t kDeviceBytes = 2u << 20;
// Samples kept decoded, in the files' own format: a few scenes' clips.
constexpr size_t kDecodedBytes = 24u << 20;
// What the record of played and stopped sounds keeps at most (dumps show it).
constexpr size_t kMaxRecorded = 20000;
constexpr unsigned kMaxDecodeThreads = 8;
// The longest clip a game plays is a few seconds: one claiming more is damaged
// or not ours, and is not decoded (at 48 kHz stereo, 11 MB).
constexpr double kMaxClipSeconds = 60;
constexpr int kMaxClipChannels = 8;
constexpr long kMaxClipRate = 384000;

namespace {

std::string tooLong() {
  return "longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " s, more than a sound clip may be";
}

struct Decoded {
  std::vector<uint8_t> samples;
  uint16_t format = 0;
  int channels = 0, rate = 0;
  std::string error;
};

// An Ogg Vorbis file as 16-bit samples at its own rate and channels; false if
// the file is not one. Safe on any thread.
bool decodeVorbis(const std::string& file, Decoded& out) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > kMaxClipChannels || info->rate < 1 || info->rate > kMaxClipRate) {
    out.error = "damaged Ogg Vorbis header (" + std::to_string(info ? info->channels : 0) + " channels at " +
                std::to_string(info ? info->rate : 0) + " Hz)";
    ov_clear(&vf);
    return true;
  }
  out.format = AUDIO_S16SYS;
  out.channels = info->channels;
  out.rate = static_cast<int>(info->rate);
  // The length is the file's own claim (its last granule position): held to
  // what its bytes can carry (a packet, one byte at least, gives at most half
  // of Vorbis's longest block, 8192) and to what a clip may be, before
  // anything is allocated.
  const ogg_int64_t frames = ov_pcm_total(&vf, -1);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  const ogg_int64_t bytes = ec ? std::max<ogg_int64_t>(0, ov_raw_total(&vf, -1)) : static_cast<ogg_int64_t>(size);
  const ogg_int64_t canHold = bytes * 4096;
  const auto budget = static_cast<ogg_int64_t>(kMaxClipSeconds * static_cast<double>(info->rate));
  if (frames > canHold || frames > budget) {
    out.error = frames > canHold ? "damaged Ogg Vorbis data (its length field claims " + std::to_string(frames) +
                                       " samples, more than its " + std::to_string(bytes) + " bytes can hold)"
                                 : tooLong();
    ov_clear(&vf);
    return true;
  }
  const size_t frameBytes = static_cast<size_t>(out.channels) * 2;
  const size_t most = static_cast<size_t>(budget) * frameBytes;
  // Sized once: a growing buffer would leave its old copies in the arena.
  out.samples.resize(frames > 0 ? static_cast<size_t>(frames) * frameBytes : 0);
  size_t at = 0;
  int section = 0;
  char spill[4096];  // past the announced length, if a file holds more
  for (;;) {
    const size_t room = out.samples.size() - at;
    char* to = room ? reinterpret_cast<char*>(out.samples.data() + at) : spill;
    long n = ov_read(&vf, to, static_cast<int>(room ? std::min<size_t>(room, 1u << 20) : sizeof spill),
                     SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) {
      out.error = "damaged Ogg Vorbis data";
      break;
    }
    if (!room) {
      if (out.samples.size() + static_cast<size_t>(n) > most) {
        out.error = tooLong();
        break;
      }
      out.samples.insert(out.samples.end(), spill, spill + n);
    }
    at += static_cast<size_t>(n);
  }
  ov_clear(&vf);
  // A damaged page can end the stream early without an error of its own.
  if (out.error.empty() && frames > 0 && at < static_cast<size_t>(frames) * frameBytes)
    out.error =
        "damaged Ogg Vorbis data (" + std::to_string(at / frameBytes) + " of " + std::to_string(frames) + " samples)";
  out.samples.resize(out.error.empty() ? at : 0);
  if (!out.error.empty()) out.samples.shrink_to_fit();
  return true;
}

Decoded decodeFile(const std::string& file) {
  Decoded d;
  if (decodeVorbis(file, d)) return d;
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(file.c_str(), &wav, &buf, &len)) {
    d.error = std::string("neither Ogg Vorbis nor WAV (") + SDL_GetError() + ")";
    return d;
  }
  // SDL sizes a WAV by the bytes it really holds; the clip budget still applies.
  const double seconds =
      static_cast<double>(len) / std::max(1.0, wav.freq * wav.channels * (SDL_AUDIO_BITSIZE(wav.format) / 8.0));
  if (seconds > kMaxClipSeconds) {
    SDL_FreeWAV(buf);
    d.error = tooLong();
    return d;
  }
  d.samples.assign(buf, buf + len);
  SDL_FreeWAV(buf);
  d.format = wav.format;
  d.channels = wav.channels;
  d.rate = wav.freq;
  return d;
}

// A mono voice at half the device's rate, doubled with a four-point
// interpolation (several times quicker than SDL's resampler) into a buffer
// SDL_mixer may free.
Uint8* doubleRate(const std::vector<uint8_t>& samples, int outChannels, Uint32& len) {
  const auto* in = reinterpret_cast<const Sint16*>(samples.data());
  const size_t n = samples.size() / 2, chans = static_cast<size_t>(outChannels);
  len = static_cast<Uint32>(2 * n * chans * 2);
  auto* buf = static_cast<Uint8*>(SDL_malloc(len ? len : 1));
  if (!buf) return nullptr;
  auto* out = reinterpret_cast<Sint16*>(buf);
  auto at = [&](ptrdiff_t i) { return i < 0 || static_cast<size_t>(i) >= n ? 0 : in[i]; };
  for (size_t i = 0; i < n; ++i) {
    const auto k = static_cast<ptrdiff_t>(i);
    const int half = (-at(k - 1) + 9 * at(k) + 9 * at(k + 1) - at(k + 2)) / 16;
    const Sint16 mid = static_cast<Sint16>(std::clamp(half, -32768, 32767));
    for (size_t c = 0; c < chans; ++c) {
      out[(2 * i) * chans + c] = in[i];
      out[(2 * i + 1) * chans + c] = mid;
    }
  }
  return buf;
}

}  // namespace

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);
}

bool AudioClip::decodeIfPending() const {
  int expected = kPending;
  if (!state_.compare_exchange_strong(expected, kDecoding, std::memory_order_acq_rel)) return false;
  if (!file_.empty()) {
    Decoded d = decodeFile(file_);
    samples_ = std::move(d.samples);
    format_ = d.format;
    channels_ = d.channels;
    rate_ = d.rate;
    error_ = std::move(d.error);
  }
  state_.store(kDone, std::memory_order_release);
  state_.notify_all();
  return true;
}

void AudioClip::decode() const {
  if (decoded() || decodeIfPending()) return;
  // A worker has it: a clip takes it a few milliseconds at most.
  for (int s = state_.load(std::memory_order_acquire); s != kDone; s = state_.load(std::memory_order_acquire))
    state_.wait(s, std::memory_order_acquire);
}

void AudioClip::report() const {
  if (reported_ || !decoded() || error_.empty()) return;
  reported_ = true;
  log().warn("cannot read sound " + file_ + ": " + error_);
}

size_t AudioClip::bytes() const { return decoded() ? samples_.size() : 0; }

Mix_Chunk* AudioClip::chunk() const {
  decode();
  report();
  if (chunk_ || samples_.empty() || !audio().isOpen()) return chunk_;
  int freq = 0, channels = 0;
  Uint16 fmt = 0;
  if (!Mix_QuerySpec(&freq, &fmt, &channels)) return nullptr;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (format_ == AUDIO_S16SYS && channels_ == 1 && fmt == AUDIO_S16SYS && freq == 2 * rate_) {
    buf = doubleRate(samples_, channels, len);
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format_, static_cast<Uint8>(channels_), rate_, fmt, static_cast<Uint8>(channels),
                          freq) < 0) {
      log().warn("cannot play sound " + file_ + ": " + SDL_GetError());
      samples_.clear();  // warned once: it stays silent
      return nullptr;
    }
    cvt.len = static_cast<int>(samples_.size());
    cvt.buf = static_cast<Uint8*>(SDL_malloc(samples_.size() * static_cast<size_t>(cvt.len_mult)));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, samples_.data(), samples_.size());
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
      SDL_free(cvt.buf);
      return nullptr;
    }
    len = static_cast<Uint32>(cvt.len_cvt);
    buf = static_cast<Uint8*>(SDL_realloc(cvt.buf, len ? len : 1));
    if (!buf) buf = cvt.buf;
  }
  if (!buf) return nullptr;
  chunk_ = Mix_QuickLoad_RAW(buf, len);
  if (!chunk_) {
    SDL_free(buf);
    return nullptr;
  }
  chunk_->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
  return chunk_;
}

float AudioClip::length() const {
  decode();
  report();
  const int frameBytes = channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8);
  if (samples_.empty() || frameBytes <= 0 || rate_ <= 0) return 0;
  return static_cast<float>(samples_.size() / static_cast<size_t>(frameBytes)) / static_cast<float>(rate_);
}

bool Audio::tryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  openerWhy_ = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

Audio::~Audio() {
  stopWorkers();
  if (opener_.joinable()) opener_.join();
}

bool Audio::open(bool headless) {
  settle();
  if (opened_) return !silent_;
  headless_ = headless;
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
  headless_ = false;
  // Only the first try runs there: the fallback sets the environment, which is
  // no job for a second thread.
  if (!port::startThread(opener_, [this] {
        openerOk_ = tryOpen();
        // SDL keeps per-thread state (its error text) for a thread it did not make until told.
        SDL_TLSCleanup();
      })) {
    openerOk_ = tryOpen();
    finishOpening();
  }
}

void Audio::settle() {
  if (!opener_.joinable()) return;
  opener_.join();
  finishOpening();
}

void Audio::finishOpening() {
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

namespace {
void sayMissing(const std::string& path) {
  log().warn("missing sound " + path + " (looked in " + resourceRoots() + ")");
}
}  // namespace

AudioClip* Audio::load(const std::string& resourcePath) {
  trimDue_ = true;
  auto it = clips_.find(resourcePath);
  if (it != clips_.end()) {
    it->second->lastAsked_ = ++asks_;
    return it->second.get();
  }
  std::string file = findResource(resourcePath, {".ogg", ".wav", ""});
  const bool unsaid = file.empty() && onItsWay(resourcePath);
  if (file.empty() && !unsaid) sayMissing(resourcePath);
  auto clip = std::make_unique<AudioClip>(resourcePath, std::move(file));
  clip->missingUnsaid_ = unsaid;
  clip->lastAsked_ = ++asks_;
  AudioClip* raw = clip.get();
  clips_[resourcePath] = std::move(clip);
  return raw;
}

// A voice in a folder of its language ("formes/2/7") whose language is
// still on its way.
bool Audio::onItsWay(const std::string& path) const {
  if (!voicesPending_ || soundKindOf(path) != SoundKind::Voice) return false;
  const size_t a = path.find('/');
  if (a == std::string::npos || a + 2 >= path.size() || path[a + 2] != '/') return false;
  const int language = path[a + 1] - '0';
  return language >= 1 && language <= 9 && ((voicesPending_ >> language) & 1u);
}

void Audio::setVoicesPending(unsigned languages) {
  voicesPending_ = languages;
  findMissing();
}

void Audio::findMissing() {
  for (auto& [path, clip] : clips_) {
    if (!clip->file_.empty()) continue;
    std::string file = findResource(path, {".ogg", ".wav", ""});
    if (file.empty()) {
      if (clip->missingUnsaid_ && !onItsWay(path)) {
        clip->missingUnsaid_ = false;
        sayMissing(path);
      }
      continue;
    }
    clip->missingUnsaid_ = false;
    // No worker ever has a clip without a file: it is the main thread's.
    clip->file_ = std::move(file);
    clip->samples_.clear();
    clip->error_.clear();
    clip->reported_ = false;
    clip->state_.store(AudioClip::kPending, std::memory_order_release);
  }
}

std::vector<AudioClip*> Audio::loadAll(const std::vector<std::string>& resourcePaths) {
  std::vector<AudioClip*> out;
  std::vector<const AudioClip*> todo;
  for (const std::string& p : resourcePaths) {
    AudioClip* c = load(p);
    out.push_back(c);
    if (!c->decoded() && !c->file().empty() && std::find(todo.begin(), todo.end(), c) == todo.end()) todo.push_back(c);
  }
  if (todo.empty()) return out;
  watched_.insert(watched_.end(), todo.begin(), todo.end());
  const unsigned threads =
      std::min({decodeThreads_, port::kThreads ? std::max(1u, std::thread::hardware_concurrency()) : 0u,
                static_cast<unsigned>(todo.size())});
  if (threads == 0) return out;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.insert(queue_.end(), todo.begin(), todo.end());
  }
  queueReady_.notify_all();
  while (workers_.size() < threads)
    workers_.emplace_back([this] {
      work();
      SDL_TLSCleanup();  // an unreadable file leaves SDL's error text for this thread
    });
  return out;
}

void Audio::work() {
  for (;;) {
    const AudioClip* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      c = queue_.front();
      queue_.pop_front();
    }
    c->decodeIfPending();
  }
}

void Audio::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = true;
    queue_.clear();
  }
  queueReady_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  std::lock_guard<std::mutex> lock(queueMutex_);
  stopping_ = false;
}

void Audio::setDecodeThreads(unsigned n) {
  decodeThreads_ = std::min(n, kMaxDecodeThreads);
  if (workers_.size() > decodeThreads_) stopWorkers();  // what they left is decoded on use
}

void Audio::finishDecoding() {
  // The workers go on beside this thread; whatever is still queued is taken here.
  for (const AudioClip* c : watched_) c->decode();
  update();
}

void Audio::trimDecoded() {
  trimDue_ = false;
  std::vector<const AudioClip*> held;
  size_t total = 0;
  for (auto& [name, c] : clips_) {
    if (!c->decoded() || c->samples_.capacity() == 0) continue;
    total += c->samples_.capacity();
    held.push_back(c.get());
  }
  if (total <= kDecodedBytes) return;
  std::sort(held.begin(), held.end(), [](auto* a, auto* b) { return a->lastAsked_ < b->lastAsked_; });
  for (const AudioClip* c : held) {
    if (total <= kDecodedBytes) break;
    // Waiting to be reported still: its turn comes once it has been.
    if (std::find(watched_.begin(), watched_.end(), c) != watched_.end()) continue;
    total -= c->samples_.capacity();
    std::vector<uint8_t>().swap(c->samples_);
    // Done, so no worker holds it; pending again, the next use decodes it.
    c->state_.store(AudioClip::kPending, std::memory_order_release);
  }
}

void Audio::update() {
  if (trimDue_) trimDecoded();
  if (watched_.empty()) return;
  if (headless_) {
    std::vector<const AudioClip*> all;
    all.swap(watched_);
    for (const AudioClip* c : all) {
      c->decode();
      c->report();
    }
    return;
  }
  std::erase_if(watched_, [](const AudioClip* c) {
    if (!c->decoded()) return false;
    c->report();
    return true;
  });
}

void Audio::unloadAll() {
  stopWorkers();
  watched_.clear();
  if (isOpen()) Mix_HaltChannel(-1);
  clips_.clear();
}

size_t Audio::deviceBytes() const {
  size_t total = 0;
  for (auto& [name, c] : clips_)
    if (c->chunk_) total += c->chunk_->alen;
  return total;
}

void Audio::makeRoom(const AudioClip* keep) {
  std::set<const Mix_Chunk*> playing;
  for (int ch = 0; ch < kChannels; ++ch)
    if (Mix_Playing(ch)) playing.insert(Mix_GetChunk(ch));
  std::vector<const AudioClip*> idle;
  size_t total = 0;
  for (auto& [name, c] : clips_) {
    if (!c->chunk_) continue;
    total += c->chunk_->alen;
    if (c.get() != keep && !playing.count(c->chunk_)) idle.push_back(c.get());
  }
  std::sort(idle.begin(), idle.end(), [](auto* a, auto* b) { return a->lastPlayed_ < b->lastPlayed_; });
  for (const AudioClip* c : idle) {
    if (total <= kDeviceBytes) break;
    total -= c->chunk_->alen;
    Mix_FreeChunk(c->chunk_);
    c->chunk_ = nullptr;
  }
}

SoundKind soundKindOf(const std::string& path) {
  for (const char* voice : {"numeros/", "formes/", "animales/", "idiomas/", "frases/"})
    if (path.rfind(voice, 0) == 0) return SoundKind::Voice;
  return SoundKind::Effect;
}

void Audio::setVolume(SoundKind k, float v) { kindVolume_[static_cast<int>(k)] = std::clamp(v, 0.f, 1.f); }

void Audio::loadVolumes() {
  for (auto [kind, key] :
       {std::pair{SoundKind::Effect, kEffectsVolumeKey}, std::pair{SoundKind::Voice, kVoicesVolumeKey}}) {
    int32_t v = settings().getInt(key, 100);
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
  audio().setVolume(k, static_cast<float>(percent) / 100.f);
  settings().setInt(k == SoundKind::Voice ? kVoicesVolumeKey : kEffectsVolumeKey, percent);
}

int Audio::play(AudioClip* clip, float volume) {
  if (!clip) return -1;
  volume *= this->volume(soundKindOf(clip->name()));
  clip->lastAsked_ = ++asks_;
  if (played_.size() < kMaxRecorded) played_.push_back({gameTime().time, clip->name(), volume});
  if (!isOpen() || silent_) return -1;
  Mix_Chunk* chunk = clip->chunk();
  if (!chunk) return -1;
  clip->lastPlayed_ = ++plays_;
  makeRoom(clip);
  int ch = Mix_PlayChannel(-1, chunk, 0);
  if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::clamp(volume * master_, 0.f, 1.f) * MIX_MAX_VOLUME));
  return ch;
}

void Audio::halt(int channel) {
  if (channel >= 0 && isOpen()) Mix_HaltChannel(channel);
}

void Audio::noteStop() {
  if (stopped_.size() < kMaxRecorded) stopped_.push_back({gameTime().time, played_.size()});
}

bool Audio::channelPlaying(int channel, const AudioClip* clip) const {
  return opened_ && channel >= 0 && clip->chunk_ && Mix_Playing(channel) && Mix_GetChunk(channel) == clip->chunk_;
}

Audio& audio() {
  static Audio a;
  return a;
}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::playOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) return;
  std::erase_if(channels_, [](const Playing& p) { return !audio().channelPlaying(p.channel, p.clip); });
  int ch = audio().play(clip, volume * volumeScale);
  if (ch >= 0) channels_.push_back({ch, clip});
}

void AudioPlayer::stop() {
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

float soundVolume(SoundKind k) { return audio().volume(k); }
void setSoundVolume(SoundKind k, int percent) { Audio::storeVolume(k, percent); }

}  // namespace pw
