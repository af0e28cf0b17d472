#pragma once
// SdlAudioSystem: audio channels on SDL_mixer.
//
// Every AudioChannel gets a mixer channel of its own (17 are allocated when the device opens: the
// music and sixteen effects; more are added if the game makes more), so channels never cut each
// other off. Clips are decoded once per file and shared; a long one is freed once no channel holds it. The device plays in real time, so
// position() follows the wall clock, not game time.
//
// Differences from the silent backend that a game may notice: SetPosition while playing waits for
// the next Play (after Stop or Pause); a loop started part-way through the clip, or switched on
// while playing, comes back to the start after a gap of up to one frame.
// Channels must not outlive their system. Main thread only; one system per process.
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
  // Ends or restarts the channels whose sound ran out (`dt` is not needed: the device keeps time).
  void Update(double dt) override;

 private:
  class Channel;
  friend class Channel;
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };

  SdlAudioSystem() = default;
  // The decoded clip, or null (with one warning per file) when it cannot be read.
  Mix_Chunk* Chunk(const AudioClip& clip);

  std::vector<Channel*> channels_;  // by mixer channel number; null where free
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
};

}  // namespace pb
