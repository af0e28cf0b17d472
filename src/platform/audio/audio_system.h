#pragma once
// Audio channels: each holds at most one clip and plays it once or looping, with a volume from 0 to 1.
// The SDL_mixer backend plays real sound; the silent backend plays every clip for its length in game
// time, so that "is playing" means the same in headless runs and tests.
#include <future>
#include <memory>
#include <vector>

#include "platform/base/resources.h"

namespace pb {

class AudioChannel {
 public:
  virtual ~AudioChannel() = default;
  virtual void SetClip(AudioClipRef clip) = 0;
  virtual const AudioClipRef& clip() const = 0;
  virtual void SetLoop(bool is_looping) = 0;
  virtual bool is_looping() const = 0;
  // Playback position in seconds; takes effect at the next Play.
  virtual void SetPosition(double seconds) = 0;
  virtual double position() const = 0;
  virtual void SetVolume(float volume) = 0;
  virtual float volume() const = 0;
  // Plays the clip from the current position (from where it was paused, after Pause).
  virtual void Play() = 0;
  // Stops and rewinds to 0.
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPaused() const = 0;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  virtual std::unique_ptr<AudioChannel> CreateChannel() = 0;
  // Advances playback by `dt` seconds of game time (the silent backend uses it).
  virtual void Update(double dt) = 0;
  // Short clips (effects) that are about to be played, nearest first: the backend may get them
  // ready in the background, so that their first play does not make them in its frame. Each call
  // takes the place of the last. The result is ready once they are (at once when there is nothing
  // to do); playing one earlier still works and waits for it.
  virtual std::shared_future<void> Prepare(const std::vector<AudioClipRef>& /*clips*/) { return Ready(); }

 protected:
  static std::shared_future<void> Ready() {
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
};

}  // namespace pb
