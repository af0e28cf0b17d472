/*
 * Simulates playback without sound: channels register with the system on construction and leave on
 * destruction, and the system's Update advances each one by game time. A channel is playing,
 * paused or stopped, held in two flags that are never both true, and time moves its position only
 * while it plays. The system must outlive its channels, since each uses its reference to the
 * system when destroyed.
 */
#include "platform/audio/null_audio_system.h"

#include <algorithm>
#include <cmath>

namespace pb {

class NullAudioSystem::Channel : public AudioChannel {
 public:
  explicit Channel(NullAudioSystem& system) : system_(system) { system_.channels_.push_back(this); }
  ~Channel() override { std::erase(system_.channels_, this); }

  void SetClip(AudioClipRef clip) override {
    clip_ = std::move(clip);
    is_playing_ = is_paused_ = false;
    position_ = 0;
  }
  const AudioClipRef& clip() const override { return clip_; }
  void SetLoop(bool is_looping) override { is_looping_ = is_looping; }
  bool is_looping() const override { return is_looping_; }
  void SetPosition(double seconds) override { position_ = std::max(0.0, seconds); }
  double position() const override { return position_; }
  void SetVolume(float volume) override { volume_ = std::clamp(volume, 0.f, 1.f); }
  float volume() const override { return volume_; }
  void Play() override {
    if (!clip_) return;
    is_playing_ = true;
    is_paused_ = false;
  }
  void Stop() override {
    is_playing_ = is_paused_ = false;
    position_ = 0;
  }
  void Pause() override {
    if (!is_playing_) return;
    is_playing_ = false;
    is_paused_ = true;
  }
  bool IsPlaying() const override { return is_playing_; }
  bool IsPaused() const override { return is_paused_; }

  void Advance(double dt) {
    if (!is_playing_) return;
    double length = clip_ && clip_->seconds > 0 ? clip_->seconds : 1.0;
    position_ += dt;
    // A clip as long as N frames ends in the Nth, whatever the rounding of the frame durations.
    constexpr double kSlack = 1e-9;
    if (position_ + kSlack < length) return;
    if (is_looping_) {
      // Keeps the overshoot: a 2 s loop at 1.9 s advanced by 0.3 s goes on at 0.2 s. The slack
      // goes in before the remainder is taken, so a position a rounding error short of the end
      // wraps to 0 instead of staying there.
      position_ = std::max(0.0, std::fmod(position_ + kSlack, length) - kSlack);
    } else {
      is_playing_ = false;
      position_ = 0;
    }
  }

 private:
  NullAudioSystem& system_;
  AudioClipRef clip_;
  bool is_looping_ = false;
  bool is_playing_ = false;
  bool is_paused_ = false;
  double position_ = 0;
  float volume_ = 1;
};

std::unique_ptr<AudioChannel> NullAudioSystem::CreateChannel() { return std::make_unique<Channel>(*this); }

void NullAudioSystem::Update(double dt) {
  for (Channel* c : channels_) c->Advance(dt);
}

}  // namespace pb
