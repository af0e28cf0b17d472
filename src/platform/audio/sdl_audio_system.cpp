#include "platform/audio/sdl_audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <vorbis/vorbisfile.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

namespace pb {

namespace {

constexpr int kInitialChannels = 17;
bool is_device_open = false;

// Clips longer than this are decoded on a thread of their own (about 1 MB once decoded at the
// device's 44.1 kHz in stereo); they are also the ones freed when no channel holds them.
constexpr double kBackgroundSeconds = 6.0;
constexpr Uint32 kKeptBytes = 1 << 20;
// The short clips kept decoded when no channel holds them: about twelve seconds of effects.
constexpr size_t kKeptShortBytes = 2 << 20;

template <class Future>
bool IsReady(const Future& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

double NowSeconds() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

// SDL_mixer 2.6 stores a pause as the tick count it happened at, and 0 means "not paused": a pause
// in the first millisecond after SDL started would be lost. Wait that millisecond out.
void PauseMixerChannel(int index) {
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  Mix_Pause(index);
}

#ifndef __EMSCRIPTEN__
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// An Ogg Vorbis file decoded whole and converted to the device's format, as a chunk that owns its
// samples; null with `error` set when it cannot be. SDL_mixer's own loader is not used for these:
// it decodes under the mixer's lock, which stalls every other channel's play meanwhile, and at the
// start of some runs it refused every Ogg file as "Unrecognized audio format".
Mix_Chunk* DecodeOgg(const std::string& file, std::string& error) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) {
    error = "the sound device is not open";
    return nullptr;
  }
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) {
    error = "not an Ogg Vorbis file";
    return nullptr;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1) {
    error = "no stream information";
    ov_clear(&vf);
    return nullptr;
  }
  std::vector<Uint8> pcm;  // 16-bit samples as the file has them
  char block[16384];
  int section = 0;
  for (;;) {
    const long got = ov_read(&vf, block, sizeof block, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: what follows still plays
    if (got < 0) {
      error = "the file is damaged";
      ov_clear(&vf);
      return nullptr;
    }
    pcm.insert(pcm.end(), block, block + got);
  }
  const int from_channels = info->channels;
  const int from_rate = static_cast<int>(info->rate);
  ov_clear(&vf);

  // The game's clips are 16-bit at the device's rate, mono or stereo: spread over the device's
  // channels here. Anything else goes through SDL's converter.
  Uint8* samples = nullptr;
  size_t bytes = 0;
  if (format == AUDIO_S16SYS && from_rate == frequency && (from_channels == channels || from_channels == 1)) {
    const size_t frames = pcm.size() / (2 * static_cast<size_t>(from_channels));
    bytes = frames * 2 * static_cast<size_t>(channels);
    samples = static_cast<Uint8*>(SDL_malloc(std::max<size_t>(bytes, 1)));
    if (samples && from_channels == channels) {
      std::memcpy(samples, pcm.data(), bytes);
    } else if (samples) {
      for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) std::memcpy(samples + (f * channels + c) * 2, pcm.data() + f * 2, 2);
    }
  } else {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(from_channels), from_rate, format,
                                                 static_cast<Uint8>(channels), frequency);
    if (!stream || SDL_AudioStreamPut(stream, pcm.data(), static_cast<int>(pcm.size())) != 0 ||
        SDL_AudioStreamFlush(stream) != 0) {
      error = SDL_GetError();
      if (stream) SDL_FreeAudioStream(stream);
      return nullptr;
    }
    const int available = SDL_AudioStreamAvailable(stream);
    samples = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(std::max(available, 1))));
    const int read = samples ? SDL_AudioStreamGet(stream, samples, available) : -1;
    bytes = read > 0 ? static_cast<size_t>(read) : 0;
    SDL_FreeAudioStream(stream);
  }
  Mix_Chunk* chunk = samples ? Mix_QuickLoad_RAW(samples, static_cast<Uint32>(bytes)) : nullptr;
  if (!chunk) {
    SDL_free(samples);
    error = "out of memory";
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples with SDL_free
  return chunk;
}
#endif

}  // namespace

void SdlAudioSystem::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

// Any thread. SDL keeps its error text per thread: the warning is written where the decoding failed.
SdlAudioSystem::ChunkPtr SdlAudioSystem::Decode(const std::string& file) {
#ifndef __EMSCRIPTEN__
  if (EndsWith(file, ".ogg")) {
    std::string error;
    ChunkPtr chunk(DecodeOgg(file, error));
    if (!chunk) std::cerr << "puzzlebox: " << file << ": cannot be played: " << error << "\n";
    return chunk;
  }
#endif
  ChunkPtr chunk(Mix_LoadWAV(file.c_str()));
  if (!chunk) std::cerr << "puzzlebox: " << file << ": cannot be played: " << Mix_GetError() << "\n";
  return chunk;
}

// ---------------------------------------------------------------------------------------------

class SdlAudioSystem::Channel : public AudioChannel {
 public:
  Channel(SdlAudioSystem& system, int index) : system_(system), index_(index) { Mix_Volume(index_, MIX_MAX_VOLUME); }
  ~Channel() override {
    Mix_HaltChannel(index_);
    system_.channels_[static_cast<size_t>(index_)] = nullptr;
  }

  void SetClip(AudioClipRef clip) override {
    Halt();
    // Let go first, so that the cache may free what nothing plays any more.
    clip_ = nullptr;
    chunk_ = nullptr;
    decoding_ = {};
    clip_ = std::move(clip);
    if (clip_) decoding_ = system_.Chunk(*clip_);
    TakeDecoded();
    state_ = State::kStopped;
    position_ = 0;
    has_new_position_ = false;
  }
  const AudioClipRef& clip() const override { return clip_; }
  // Whether this channel holds the clip of `file`, decoded or still decoding.
  bool IsHolding(const std::string& file) const { return clip_ && clip_->file.string() == file; }
  void SetLoop(bool is_looping) override {
    TakeDecoded();
    if (is_looping_ && !is_looping && !IsWaiting() && IsPlaying() && loops_ < 0) {
      // Let the pass under way finish, then end.
      const double left = Length() - std::fmod(CurrentPosition(), Length());
      Mix_ExpireChannel(index_, std::max(1, static_cast<int>(std::lround(left * 1000))));
    }
    is_looping_ = is_looping;
  }
  bool is_looping() const override { return is_looping_; }

  void SetPosition(double seconds) override {
    position_ = std::max(0.0, seconds);
    has_new_position_ = true;
  }
  double position() const override { return state_ == State::kPlaying ? CurrentPosition() : position_; }

  void SetVolume(float volume) override {
    volume_ = std::clamp(volume, 0.f, 1.f);
    Mix_Volume(index_, static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
  }
  float volume() const override { return volume_; }

  void Play() override {
    TakeDecoded();
    if ((!chunk_ && !decoding_.valid()) || state_ == State::kPlaying) return;
    if (!chunk_) {
      // Starts at position_ once the clip is ready (Update).
      state_ = State::kPlaying;
      return;
    }
    if (state_ == State::kPaused && !has_new_position_) {
      Mix_Resume(index_);
      started_at_ = NowSeconds();
      base_position_ = position_;
      state_ = State::kPlaying;
      return;
    }
    StartAt(position_);
  }

  void Stop() override {
    Halt();
    state_ = State::kStopped;
    position_ = 0;
    has_new_position_ = false;
  }

  void Pause() override {
    if (!IsPlaying()) return;
    if (IsWaiting()) {
      state_ = State::kPaused;  // never reached the mixer: the next Play waits again
      return;
    }
    position_ = CurrentPosition();
    has_new_position_ = false;
    PauseMixerChannel(index_);
    state_ = State::kPaused;
  }

  bool IsPlaying() const override {
    return state_ == State::kPlaying && (IsWaiting() || Mix_Playing(index_) || is_looping_);
  }
  bool IsPaused() const override { return state_ == State::kPaused; }

  // The clip became ready: a Play that waited for it starts now. The mixer ended the sound: a loop
  // goes round again, anything else is over.
  void Update() {
    if (IsWaiting()) {
      if (!TakeDecoded()) return;
      if (chunk_) StartAt(position_);
      else state_ = State::kStopped, position_ = 0;  // it could not be decoded (warned once)
      return;
    }
    if (state_ != State::kPlaying || Mix_Playing(index_)) return;
    if (is_looping_) {
      StartAt(0);
    } else {
      Halt();
      state_ = State::kStopped;
      position_ = 0;
    }
  }

 private:
  enum class State { kStopped, kPlaying, kPaused };

  // Asked to play a clip that is still being decoded.
  bool IsWaiting() const { return state_ == State::kPlaying && !chunk_ && decoding_.valid(); }

  // Takes the clip from its decoding once that is ready. True when it was taken now.
  bool TakeDecoded() {
    if (!decoding_.valid() || decoding_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    chunk_ = decoding_.get().get();
    decoding_ = {};
    return true;
  }

  double Length() const {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!chunk_ || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0) return 1.0;
    const double bytes_per_second = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    const double seconds = chunk_->alen / bytes_per_second;
    return seconds > 0 ? seconds : 1.0;
  }

  double CurrentPosition() const {
    if (state_ != State::kPlaying || IsWaiting()) return position_;
    if (!Mix_Playing(index_) && !is_looping_) return 0;  // ran out; Update will make it official
    const double p = base_position_ + (NowSeconds() - started_at_);
    return is_looping_ ? std::fmod(p, Length()) : std::min(p, Length());
  }

  void Halt() {
    Mix_HaltChannel(index_);
    tail_.reset();
  }

  // Plays from `seconds` into the clip. A start part-way through plays the rest of the clip from a
  // chunk that points into the decoded one; a loop then comes back to the whole clip in Update.
  void StartAt(double seconds) {
    Halt();
    has_new_position_ = false;
    const double length = Length();
    if (seconds >= length) {
      if (!is_looping_) {
        state_ = State::kStopped;
        position_ = 0;
        return;
      }
      seconds = std::fmod(seconds, length);
    }
    Mix_Chunk* sound = chunk_;
    if (seconds > 0) {
      int frequency = 0;
      Uint16 format = 0;
      int channels = 0;
      Mix_QuerySpec(&frequency, &format, &channels);
      const Uint32 frame_bytes = static_cast<Uint32>(channels * (SDL_AUDIO_BITSIZE(format) / 8));
      Uint32 offset = static_cast<Uint32>(seconds * frequency) * frame_bytes;
      offset = std::min(offset, chunk_->alen - chunk_->alen % frame_bytes);
      tail_.reset(Mix_QuickLoad_RAW(chunk_->abuf + offset, chunk_->alen - offset));
      if (tail_) sound = tail_.get();
    }
    loops_ = is_looping_ && sound == chunk_ ? -1 : 0;
    if (Mix_PlayChannel(index_, sound, loops_) < 0) {
      std::cerr << "puzzlebox: cannot play " << (clip_ ? clip_->file.string() : "a clip") << ": " << Mix_GetError() << "\n";
      tail_.reset();
      state_ = State::kStopped;
      position_ = 0;
      return;
    }
    base_position_ = sound == chunk_ ? 0 : seconds;
    started_at_ = NowSeconds();
    state_ = State::kPlaying;
  }

  SdlAudioSystem& system_;
  const int index_;
  AudioClipRef clip_;
  Mix_Chunk* chunk_ = nullptr;  // owned by the system's cache; null while decoding_ is under way
  SdlAudioSystem::Decoding decoding_;  // until the clip is ready and taken
  std::unique_ptr<Mix_Chunk, ChunkDeleter> tail_;  // the rest of the clip, for a start part-way
  State state_ = State::kStopped;
  bool is_looping_ = false;
  int loops_ = 0;  // what the mixer was told at the last start
  bool has_new_position_ = false;
  double position_ = 0;       // while stopped or paused: where the next Play starts
  double base_position_ = 0;  // while playing: the position at started_at_
  double started_at_ = 0;
  float volume_ = 1;
};

// ---------------------------------------------------------------------------------------------

std::unique_ptr<SdlAudioSystem> SdlAudioSystem::Open(std::string& error) {
  if (is_device_open) {
    error = "the sound device is already open";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; a missing OGG one shows when a clip fails
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = std::string("no sound: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kInitialChannels);
  is_device_open = true;
  auto system = std::unique_ptr<SdlAudioSystem>(new SdlAudioSystem());
  system->channels_.assign(kInitialChannels, nullptr);
  return system;
}

SdlAudioSystem::~SdlAudioSystem() {
  Mix_HaltChannel(-1);
  for (std::future<void>& preparer : preparers_) preparer.wait();
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  is_device_open = false;
}

std::unique_ptr<AudioChannel> SdlAudioSystem::CreateChannel() {
  auto free = std::find(channels_.begin(), channels_.end(), nullptr);
  size_t index = static_cast<size_t>(free - channels_.begin());
  if (free == channels_.end()) {
    channels_.push_back(nullptr);
    Mix_AllocateChannels(static_cast<int>(channels_.size()));
  }
  auto channel = std::make_unique<Channel>(*this, static_cast<int>(index));
  channels_[index] = channel.get();
  return channel;
}

void SdlAudioSystem::Update(double /*dt*/) {
  for (Channel* c : channels_)
    if (c) c->Update();
}

size_t SdlAudioSystem::decoded_bytes() const {
  size_t bytes = 0;
  for (const auto& [file, cached] : chunks_)
    if (IsReady(cached.decoding) && cached.decoding.get()) bytes += cached.decoding.get()->alen;
  return bytes;
}

void SdlAudioSystem::Trim(const std::string& key, size_t incoming) {
  // Long clips (music: about 10 MB a minute once decoded) stay decoded only while a channel holds
  // them; short effects stay for the next time within their budget, the least recently asked for
  // going first, except those the latest Prepare expects, which count against the budget but stay.
  // What a channel holds stays, and so does a decoding under way: a channel waits for it.
  auto is_free = [&](const std::string& file, const Cached& cached) {
    if (file == key || !IsReady(cached.decoding)) return false;
    return std::none_of(channels_.begin(), channels_.end(), [&](const Channel* c) { return c && c->IsHolding(file); });
  };
  auto is_expected = [&](const std::string& file) {
    return std::find(expected_.begin(), expected_.end(), file) != expected_.end();
  };
  std::erase_if(chunks_, [&](const auto& entry) {
    const Mix_Chunk* chunk = entry.second.decoding.valid() && IsReady(entry.second.decoding) ? entry.second.decoding.get().get() : nullptr;
    return chunk && chunk->alen > kKeptBytes && is_free(entry.first, entry.second);
  });
  for (;;) {
    size_t short_bytes = 0;
    auto oldest = chunks_.end();
    for (auto at = chunks_.begin(); at != chunks_.end(); ++at) {
      if (!is_free(at->first, at->second) || !at->second.decoding.get()) continue;
      short_bytes += at->second.decoding.get()->alen;
      if (is_expected(at->first)) continue;
      if (oldest == chunks_.end() || at->second.last_use < oldest->second.last_use) oldest = at;
    }
    if (short_bytes + incoming <= kKeptShortBytes || oldest == chunks_.end()) break;
    chunks_.erase(oldest);
  }
}

SdlAudioSystem::Decoding SdlAudioSystem::Chunk(const AudioClip& clip) {
  const std::string key = clip.file.string();
  ++uses_;
  Trim(key);
  auto it = chunks_.find(key);
  if (it != chunks_.end()) {
    it->second.last_use = uses_;
    // An effect still on Prepare's worker: it is nearly done, and it must sound in this frame.
    if (clip.seconds <= kBackgroundSeconds) it->second.decoding.wait();
    return it->second.decoding;
  }
#ifdef __EMSCRIPTEN__
  const bool is_background = false;  // the page has no threads to decode on
#else
  const bool is_background = clip.seconds > kBackgroundSeconds;
#endif
  Decoding decoding;
  if (is_background) {
    decoding = std::async(std::launch::async, [key] { return Decode(key); }).share();
  } else {
    std::promise<ChunkPtr> done;
    done.set_value(Decode(key));
    decoding = done.get_future().share();
  }
  return chunks_.emplace(key, Cached{std::move(decoding), uses_}).first->second.decoding;
}

std::shared_future<void> SdlAudioSystem::Prepare(const std::vector<AudioClipRef>& clips) {
#ifdef __EMSCRIPTEN__
  (void)clips;
  return Ready();  // the page has no threads: an effect is decoded at its first play, as before
#else
  std::erase_if(preparers_, [](const std::future<void>& f) { return IsReady(f); });
  expected_.clear();
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return Ready();
  const double bytes_per_second = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  std::vector<std::pair<std::string, std::promise<ChunkPtr>>> jobs;
  size_t bytes = 0, incoming = 0;
  for (const AudioClipRef& clip : clips) {
    if (!clip || clip->file.empty() || clip->seconds > kBackgroundSeconds) continue;
    const std::string file = clip->file.string();
    if (std::find(expected_.begin(), expected_.end(), file) != expected_.end()) continue;
    const auto clip_bytes = static_cast<size_t>(clip->seconds * bytes_per_second);
    if (bytes + clip_bytes > kKeptShortBytes) continue;  // the nearer ones have the budget
    bytes += clip_bytes;
    expected_.push_back(file);
    if (chunks_.count(file)) continue;
    incoming += clip_bytes;
    std::promise<ChunkPtr> decoded;
    chunks_.emplace(file, Cached{decoded.get_future().share(), uses_});
    jobs.emplace_back(file, std::move(decoded));
  }
  Trim("", incoming);  // what the last call expected and this one does not may go now
  if (jobs.empty()) return Ready();
  std::promise<void> done;
  std::shared_future<void> all_done = done.get_future().share();
  preparers_.push_back(std::async(std::launch::async, [jobs = std::move(jobs), done = std::move(done)]() mutable {
    for (auto& [file, decoded] : jobs) {
      try {
        decoded.set_value(Decode(file));
      } catch (const std::exception& e) {  // out of memory: it stays silent, as a file that cannot be read
        std::cerr << "puzzlebox: " << file << ": cannot be played: " << e.what() << "\n";
        decoded.set_value(nullptr);
      }
    }
    done.set_value();
  }));
  return all_done;
#endif
}

}  // namespace pb
