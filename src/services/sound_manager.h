#pragma once
// SoundManager: the one service that plays sound. Music (BGM) and effects (SE) are addressed by
// number, the index of the clip in BGM_clip or SE_clip. It lives on its own object, which survives
// scene loads, so music started in one scene plays on in the next.
//
// Loudness is the saved percentage ("bgm" for music, "se" for effects, read from the save store on
// every start) times the clip's factor from BGMvolume / SEvolume.
//
// A clip whose file is missing (the loader warned about it) is handled as a real clip that makes no
// sound: it is traced and takes its channel like any other, but never counts as the music already
// on, so the request shows up in the trace every time.
//
// Trace: "bgm" {num, clip} when music starts, "bgm_stop" {source}, "se" {num} when an effect takes
// a channel, "se_dropped" {num} when all sixteen are busy, "se_stop", "volume" {kind, percent}.
#include <memory>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/engine/component.h"
#include "platform/base/resources.h"
#include "platform/engine/type_info.h"
#include "services/game_state.h"

namespace pb {

class SoundManager : public Component {
 public:
  static constexpr int kMusicChannelCount = 1;
  static constexpr int kEffectChannelCount = 16;

  // Configuration: BGM number n is BGM_clip[n], SE number n is SE_clip[n]; the factors (0 silent to
  // 1 unchanged) have one entry per clip. A missing factor counts as 1.
  std::vector<AudioClipRef> BGM_clip, SE_clip;
  std::vector<float> BGMvolume, SEvolume;
  // Made by the manager when it is created: one looping music channel, sixteen one-shot effect
  // channels. Empty when the engine has no audio system.
  std::vector<std::unique_ptr<AudioChannel>> BGMsources, SEsources;

  static void Describe(TypeInfo<SoundManager>& t);

  // Writes "bgm" = "se" = 100 on a fresh install and tags its object "SoundManager"; the first copy
  // lives and later ones destroy their objects at the end of the frame (KeepFirstCopy). Creates the
  // channels in both cases.
  void OnCreate() override;

  // Starts BGM `num` on channel 0 from 0 s, unless it is already channel 0's clip (then nothing
  // changes, not even the volume). A number outside the list does nothing.
  void PlayBGM(int num);
  // The same with a clip given directly; the channel keeps its volume.
  void PlayBGM(AudioClipRef ac);
  // Stops music channel `source_num` and empties it, so the next PlayBGM starts from the beginning.
  void StopBGM(int source_num);
  // true plays music channel `source_num` on (from where it was paused); false pauses it.
  void PauseBGM(bool onoff, int source_num);
  // Every music channel's volume = f% times the factor of BGM 0 (whatever is playing).
  void SetBGM(float f);
  // Plays SE `num` once on the first idle effect channel; dropped when all sixteen are busy.
  void PlaySE(int num);
  // Stops and empties every effect channel.
  void StopSE();
  // Every effect channel's volume = f%, without a per-clip factor; later effects use the saved "se".
  void SetSE(float f);
  // Has the effects `nums` made ready ahead of their first play (AudioSystem::Prepare); numbers
  // outside the list are passed over. The living copy does this for every scene that loads.
  std::shared_future<void> PrepareSE(const std::vector<int>& nums);

 private:
  // Channel 0 and `clip` hold the same sound (same file); a missing clip matches nothing.
  bool IsOnMusicChannel(const AudioClipRef& clip) const;
  // Stops channel 0 and starts `clip` on it, looping, from 0 s.
  void RestartMusic(AudioClipRef clip);
  int MusicNumberOf(const AudioClipRef& clip) const;
};

}  // namespace pb
