/*
 * Plays music on one looping channel and effects on a pool of channels, choosing clips by their
 * index in the configured lists. OnCreate makes the channels, and without an audio system both
 * channel lists stay empty, which the playing methods must allow for. Numbered starts read the
 * saved percentage afresh and multiply it by the clip's factor, while SetBGM and SetSE change only
 * the channels and save nothing. Starts, stops and volume changes are traced.
 */
#include "services/sound_manager.h"

#include "platform/engine/engine.h"
#include "services/game_save.h"
#include "services/game_state.h"

namespace pb {

namespace {

constexpr const char* kSoundManagerTag = "SoundManager";

bool IsInRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

float FactorAt(const std::vector<float>& factors, int index) {
  return IsInRange(index, factors.size()) ? factors[static_cast<size_t>(index)] : 1.0f;
}

std::string ClipName(const AudioClipRef& clip) { return clip ? clip->name : ""; }

}  // namespace

// PlayBGM has two overloads, so the cast is needed to pick the one that takes a number.
void SoundManager::Describe(TypeInfo<SoundManager>& t) {
  t.Field("BGM_clip", &SoundManager::BGM_clip)
      .Field("SE_clip", &SoundManager::SE_clip)
      .Field("BGMvolume", &SoundManager::BGMvolume)
      .Field("SEvolume", &SoundManager::SEvolume)
      .Operation("PlayBGM", static_cast<void (SoundManager::*)(int)>(&SoundManager::PlayBGM), ValueKind::kMusic)
      .Operation("StopBGM", &SoundManager::StopBGM)
      .Operation("SetBGM", &SoundManager::SetBGM)
      .Operation("PlaySE", &SoundManager::PlaySE, ValueKind::kSoundEffect)
      .Operation("StopSE", &SoundManager::StopSE)
      .Operation("SetSE", &SoundManager::SetSE);
}

void SoundManager::OnCreate() {
  SaveStore& save = engine().save();
  if (!save.HasKey(save_keys::kBgm)) {
    save.SaveFloat(save_keys::kBgm, 100.0f);
    save.SaveFloat(save_keys::kSe, 100.0f);
  }

  game_object().set_tag(kSoundManagerTag);
  // Only the surviving copy registers the callback, so a duplicate cannot replace it. The callback
  // holds a handle and not `this`: once the manager is gone it returns an empty future.
  if (KeepFirstCopy(*this))
    engine().scenes().set_effects_ahead([self = HandleOf(this)](const std::vector<int>& nums) {
      SoundManager* sound = self.Get();
      return sound ? sound->PrepareSE(nums) : std::shared_future<void>();
    });

  // A duplicate makes its channels too; they go with it at the end of the frame.
  AudioSystem* audio = engine().platform().audio;
  if (!audio) return;
  for (int i = 0; i < kMusicChannelCount; ++i) {
    BGMsources.push_back(audio->CreateChannel());
    BGMsources.back()->SetLoop(true);
  }
  for (int i = 0; i < kEffectChannelCount; ++i) SEsources.push_back(audio->CreateChannel());
}

// Reads channel 0 without a check, so callers must first make sure that BGMsources is not empty.
bool SoundManager::IsOnMusicChannel(const AudioClipRef& clip) const {
  const AudioClipRef& current = BGMsources[0]->clip();
  if (!clip || !current) return false;
  // Two clip objects may stand for the same sound, so the file is compared as well as the pointer.
  return current == clip || current->file == clip->file;
}

// Leaves the channel stopped at the start of the new clip. Both PlayBGM forms must call Play
// afterwards, and the numbered one sets the volume in between.
void SoundManager::RestartMusic(AudioClipRef clip) {
  AudioChannel& channel = *BGMsources[0];
  channel.Stop();
  channel.SetClip(std::move(clip));
  channel.SetLoop(true);
  channel.SetPosition(0);
}

// Finds the number to put in the trace for a clip given directly. The first match wins if a file
// is listed twice, and -1 stands for a null clip or one outside the list.
int SoundManager::MusicNumberOf(const AudioClipRef& clip) const {
  if (!clip) return -1;
  for (size_t i = 0; i < BGM_clip.size(); ++i)
    if (BGM_clip[i] && (BGM_clip[i] == clip || BGM_clip[i]->file == clip->file)) return static_cast<int>(i);
  return -1;
}

void SoundManager::PlayBGM(int num) {
  if (!IsInRange(num, BGM_clip.size()) || BGMsources.empty()) return;
  const AudioClipRef& clip = BGM_clip[static_cast<size_t>(num)];
  // The test looks at the clip and not at whether it is sounding, so music halted by PauseBGM
  // stays paused here.
  if (IsOnMusicChannel(clip)) return;
  RestartMusic(clip);
  float percent = LoadFloatOr(engine().save(), save_keys::kBgm, 100.0f);
  // A saved 80 with a factor of 0.5 gives a channel volume of 0.4.
  BGMsources[0]->SetVolume(percent * 0.01f * FactorAt(BGMvolume, num));
  BGMsources[0]->Play();
  engine().trace().Emit("bgm", {{"num", num}, {"clip", ClipName(clip)}});
}

void SoundManager::PlayBGM(AudioClipRef ac) {
  if (BGMsources.empty() || IsOnMusicChannel(ac)) return;
  // The name and number are taken before the clip is moved into the channel, as `ac` must not be
  // relied on after that.
  std::string name = ClipName(ac);
  int num = MusicNumberOf(ac);
  RestartMusic(std::move(ac));
  BGMsources[0]->Play();
  engine().trace().Emit("bgm", {{"num", num}, {"clip", name}});
}

void SoundManager::StopBGM(int source_num) {
  if (!IsInRange(source_num, BGMsources.size())) return;
  AudioChannel& channel = *BGMsources[static_cast<size_t>(source_num)];
  channel.Stop();
  // A clip left on the channel would still match in IsOnMusicChannel, and PlayBGM for the same
  // music would return early.
  channel.SetClip(nullptr);
  engine().trace().Emit("bgm_stop", {{"source", source_num}});
}

void SoundManager::PauseBGM(bool onoff, int source_num) {
  if (!IsInRange(source_num, BGMsources.size())) return;
  AudioChannel& channel = *BGMsources[static_cast<size_t>(source_num)];
  if (onoff) channel.Play();
  else channel.Pause();
}

void SoundManager::SetBGM(float f) {
  // With a factor of 0.6 for BGM 0, 50 percent gives 0.3. The next numbered start that changes the
  // music sets the volume again with its own factor.
  float volume = f * 0.01f * FactorAt(BGMvolume, 0);
  for (auto& channel : BGMsources) channel->SetVolume(volume);
  engine().trace().Emit("volume", {{"kind", "bgm"}, {"percent", f}});
}

void SoundManager::PlaySE(int num) {
  if (!IsInRange(num, SE_clip.size())) return;
  // Takes the first channel that is not playing; a busy one is never cut off for a new effect.
  AudioChannel* idle = nullptr;
  for (auto& channel : SEsources) {
    if (!channel->IsPlaying()) {
      idle = channel.get();
      break;
    }
  }
  // Also reached when there is no audio system, since the pool is then empty; the effect is traced
  // as dropped.
  if (!idle) {
    engine().trace().Emit("se_dropped", {{"num", num}});
    return;
  }
  float percent = LoadFloatOr(engine().save(), save_keys::kSe, 100.0f);
  idle->SetClip(SE_clip[static_cast<size_t>(num)]);
  idle->SetVolume(percent * 0.01f * FactorAt(SEvolume, num));
  idle->Play();
  if (engine().trace().Wants("se")) engine().trace().Emit("se", {{"num", num}});
}

std::shared_future<void> SoundManager::PrepareSE(const std::vector<int>& nums) {
  AudioSystem* audio = engine().platform().audio;
  // A default shared_future has no state, so a caller must check valid() before waiting on it.
  if (!audio) return {};
  std::vector<AudioClipRef> clips;
  for (int num : nums)
    if (IsInRange(num, SE_clip.size())) clips.push_back(SE_clip[static_cast<size_t>(num)]);
  return audio->Prepare(clips);
}

void SoundManager::StopSE() {
  for (auto& channel : SEsources) {
    channel->Stop();
    channel->SetClip(nullptr);
  }
  engine().trace().Emit("se_stop");
}

void SoundManager::SetSE(float f) {
  for (auto& channel : SEsources) channel->SetVolume(f * 0.01f);
  engine().trace().Emit("volume", {{"kind", "se"}, {"percent", f}});
}

}  // namespace pb
