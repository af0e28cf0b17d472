#pragma once
#include <vector>

#include "platform/audio/audio_system.h"

namespace pb {

// Silent backend: clips play for their length in game time. A clip of unknown length plays one
// second. Looping channels play until stopped.
class NullAudioSystem : public AudioSystem {
 public:
  std::unique_ptr<AudioChannel> CreateChannel() override;
  void Update(double dt) override;

 private:
  class Channel;
  friend class Channel;
  std::vector<Channel*> channels_;
};

}  // namespace pb
