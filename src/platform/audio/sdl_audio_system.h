#pragma once
// SdlAudioSystem: audio channels on SDL_mixer.
//
// Every AudioChannel gets a mixer channel of its own (17 are allocated when the device opens: the
// music and sixteen effects; more are added if the game makes more), so channels never cut each
// other off. Clips are decoded once per file and shared; a long one is freed once no channel holds
// it, short ones are kept for the next time up to about 2 MB (the least recently played that no
// channel holds go first). The device plays in real time, so position() follows the wall clock,
// not game time.
//
// A long clip (music) is decoded on a thread of its own, so that the frame which starts it does not
// wait for it: a channel asked to play it counts as playing and starts it, from the position it
// was given, at the first Update after the clip is ready. Short clips (effects) sound the frame
// they are played: those asked for by Prepare are decoded ahead, one after another on a worker,
// and kept while they are the latest asked for (within the same 2 MB, nearest first); any other
// is decoded when it is first played, in that frame. A play of one still on the worker waits for
// it.
//
// Differences from the silent backend that a game may notice: SetPosition while playing waits for
// the next Play (after Stop or Pause); a loop started part-way through the clip, or switched on
// while playing, comes back to the start after a gap of up to one frame; music starts a few frames
// late the first time its clip is used.
// Channels must not outlive their system. Main thread only; one system per process.
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"

struct Mix_Chunk;

namespace pb {

class SdlAudioSystem : public AudioSystem {
 public:
  // Opens the default sound device. Null, with the reason in `error`, when it cannot be opened
  // (no sound card, no driver) or another SdlAudioSystem holds it.
  static std::unique_ptr<SdlAudioSystem> Open(std::string& error);
  ~SdlAudioSystem() override;
  SdlAudioSystem(const SdlAudioSystem&) = delete;
  SdlAudioSystem& operator=(const SdlAudioSystem&) = delete;

  std::unique_ptr<AudioChannel> CreateChannel() override;
  std::shared_future<void> Prepare(const std::vector<AudioClipRef>& clips) override;
  // Ends or restarts the channels whose sound ran out (`dt` is not needed: the device keeps time).
  void Update(double dt) override;
  // The bytes of the decoded clips kept.
  size_t decoded_bytes() const;

 private:
  class Channel;
  friend class Channel;
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };

  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  // A clip being decoded or decoded: its value is null (with one warning per file) when the file
  // cannot be read.
  using Decoding = std::shared_future<ChunkPtr>;

  SdlAudioSystem() = default;
  // The clip's decoding, started now if it is not in the cache; ready at once for a short clip.
  Decoding Chunk(const AudioClip& clip);
  // The file decoded whole to the device's format; null, with a warning, when it cannot be.
  static ChunkPtr Decode(const std::string& file);
  // Frees the decoded clips that nothing holds, expects or waits for, beyond their budget less
  // `incoming` bytes on their way; `key` stays.
  void Trim(const std::string& key, size_t incoming = 0);

  std::vector<Channel*> channels_;  // by mixer channel number; null where free
  struct Cached {
    Decoding decoding;
    uint64_t last_use = 0;  // uses_ when it was last asked for
  };
  // By file. Destroyed before the device closes: a decoding under way is waited for.
  std::map<std::string, Cached> chunks_;
  uint64_t uses_ = 0;
  // The files of the latest Prepare: kept even when no channel holds them.
  std::vector<std::string> expected_;
  // The workers of Prepare calls; waited for before the device closes.
  std::vector<std::future<void>> preparers_;
};

}  // namespace pb
