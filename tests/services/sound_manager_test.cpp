/*
 * Runs a SoundManager inside a test engine whose scenes and sound files the tests write
 * themselves. A call such as PlayBGM or PlaySE reads the saved percent, picks a clip and a
 * channel, and leaves a line in the trace; the tests then compare the channel's clip, volume and
 * position with the count of trace lines. Saved values that matter at creation have to be stored
 * before the scene is loaded. The last group reaches the same manager through scene components and
 * buttons instead of direct calls.
 */
#include "services/sound_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "services/game_save.h"
#include "services/services_test_content.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

using services_test::WavOfSeconds;

// Four pieces of music with distinct factors and three effects; se_01 is long enough to outlast
// the others.
constexpr const char* kSoundObject = R"({"name": "Sound", "id": "sound", "components": [{"type": "SoundManager",
    "BGM_clip": ["bgm_00", "bgm_01", "bgm_02", "bgm_03"], "BGMvolume": [0.5, 0.8, 1.0, 0.25],
    "SE_clip": ["se_00", "se_01", "se_02"], "SEvolume": [1.0, 0.5, 0.2]}]})";

// The constructor only writes content and loads nothing, so each test can change the save first
// and then load scene S itself.
class SoundManagerTest : public EngineFixture {
 protected:
  // Ten seconds of music outlast every wait in these tests, so a music channel that has gone quiet
  // was stopped or paused and did not simply run out.
  SoundManagerTest() {
    for (int i = 0; i < 4; ++i) WriteContent("audio/bgm_0" + std::to_string(i) + ".wav", WavOfSeconds(10));
    WriteContent("audio/se_00.wav", WavOfSeconds(0.5));
    WriteContent("audio/se_01.wav", WavOfSeconds(2));
    WriteContent("audio/se_02.wav", WavOfSeconds(0.5));
    WriteContent("scenes/S.json", std::string(R"({"objects": [)") + kSoundObject + "]}");
  }

  // Looks the manager up again on every call, so it follows a replacement after the old one is
  // destroyed. The result is dereferenced unchecked: a scene with a SoundManager must be loaded
  // first.
  SoundManager& sound() { return *pb::Find<SoundManager>(*engine_); }
  AudioChannel& music() { return *sound().BGMsources[0]; }
  // Counts channels that are sounding. A channel whose effect has ended can still hold its clip,
  // so counting clips would give too many.
  int PlayingEffects() {
    int count = 0;
    for (auto& channel : sound().SEsources) count += channel->IsPlaying() ? 1 : 0;
    return count;
  }
  // An empty name stands for a channel without a clip, as after StopBGM.
  std::string MusicName() { return music().clip() ? music().clip()->name : ""; }
};

// ---- creation ----

TEST_F(SoundManagerTest, AFreshInstallStartsBothVolumesAt100) {
  LoadScene("S");
  EXPECT_EQ(save_.LoadFloat("bgm"), 100.0f);
  EXPECT_EQ(save_.LoadFloat("se"), 100.0f);
}

// With "bgm" stored and "se" absent, the load must neither overwrite the 40 nor fill in the other
// key.
TEST_F(SoundManagerTest, OnlyTheMissingMusicVolumeCountsAsAFreshInstall) {
  save_.SaveFloat("bgm", 40);
  LoadScene("S");
  EXPECT_EQ(save_.LoadFloat("bgm"), 40.0f);
  EXPECT_FALSE(save_.HasKey("se"));
}

TEST_F(SoundManagerTest, MakesOneLoopingMusicChannelAndSixteenOneShotEffectChannels) {
  LoadScene("S");
  ASSERT_EQ(sound().BGMsources.size(), 1u);
  EXPECT_TRUE(music().is_looping());
  ASSERT_EQ(sound().SEsources.size(), 16u);
  for (auto& channel : sound().SEsources) EXPECT_FALSE(channel->is_looping());
}

TEST_F(SoundManagerTest, ItsObjectIsTaggedAndSurvivesSceneLoads) {
  LoadScene("S");
  // This scene has no SoundManager of its own, so the one found afterwards can only be the one
  // from S.
  WriteContent("scenes/Next.json", R"({"objects": [{"name": "Other"}]})");
  LoadScene("Next");
  RunFrames(1);
  ASSERT_NE(pb::Find<SoundManager>(*engine_), nullptr);
  EXPECT_EQ(sound().game_object().tag(), "SoundManager");
  EXPECT_EQ(sound().game_object().scene(), &engine_->keep_alive_scene());
}

// The second scene brings its own manager and also asks for music 1, which is already playing. A
// restart would show up twice: as a position back near 0 and as a second "bgm" trace line.
TEST_F(SoundManagerTest, ASecondManagerArrivingWithALaterSceneIsDestroyedAndTheMusicPlaysOn) {
  LoadScene("S");
  sound().PlayBGM(1);
  RunSeconds(1);
  // The address tells the surviving manager from a new one that would otherwise look the same.
  SoundManager* first = &sound();
  double position_before = music().position();

  WriteContent("scenes/T.json", std::string(R"({"objects": [)") +
                                    R"({"name": "Sound2", "components": [{"type": "SoundManager",
                                        "BGM_clip": ["bgm_00", "bgm_01"], "BGMvolume": [0.5, 0.8]}]},
                                       {"name": "Music", "components": [{"type": "ActiveBgm", "bgm": 1}]}]})");
  LoadScene("T");
  RunFrames(2);

  EXPECT_EQ(engine_->FindPath("Sound2"), nullptr);
  EXPECT_EQ(engine_->FindAllWithTag("SoundManager").size(), 1u);
  EXPECT_EQ(pb::Find<SoundManager>(*engine_), first);
  EXPECT_TRUE(music().IsPlaying());
  EXPECT_GT(music().position(), position_before);
  EXPECT_EQ(TraceOf("bgm").size(), 1u);
}

// Covers three states of the lookup: no manager yet, a manager destroyed after it had been found,
// and a new one loaded later. The middle step would fail if a stale pointer were handed out.
TEST_F(SoundManagerTest, InstanceIsEmptyWithoutAManagerAndFindsTheNextOneAfterTheCachedOneIsGone) {
  WriteContent("scenes/Empty.json", R"({"objects": [{"name": "Nothing"}]})");
  LoadScene("Empty");
  EXPECT_EQ(pb::Find<SoundManager>(*engine_), nullptr);

  LoadScene("S");
  ASSERT_NE(pb::Find<SoundManager>(*engine_), nullptr);
  engine_->Destroy(sound().game_object());
  RunFrames(1);
  EXPECT_EQ(pb::Find<SoundManager>(*engine_), nullptr);

  LoadScene("S");
  ASSERT_NE(pb::Find<SoundManager>(*engine_), nullptr);
  EXPECT_EQ(pb::Find<SoundManager>(*engine_)->game_object().name(), "Sound");
}

// ---- music ----

TEST_F(SoundManagerTest, PlayingTheMusicThatIsOnChangesNothing) {
  LoadScene("S");
  sound().PlayBGM(1);
  RunSeconds(2);
  double position = music().position();
  // If PlayBGM started the clip again it would read this value and set 50 % x 0.8 = 0.4. The
  // volume staying at 0.8 shows that the repeated call leaves the channel alone.
  save_.SaveFloat("bgm", 50);

  sound().PlayBGM(1);

  EXPECT_TRUE(music().IsPlaying());
  EXPECT_DOUBLE_EQ(music().position(), position);
  EXPECT_FLOAT_EQ(music().volume(), 0.8f);
  EXPECT_EQ(TraceOf("bgm").size(), 1u);
}

TEST_F(SoundManagerTest, StoppedMusicStartsAgainFromTheBeginning) {
  LoadScene("S");
  sound().PlayBGM(1);
  RunSeconds(2);

  // The argument is the channel, not the music number. The clip has to be cleared as well, because
  // music 1 must not count as already on when it is asked for next.
  sound().StopBGM(0);
  EXPECT_FALSE(music().IsPlaying());
  EXPECT_EQ(music().clip(), nullptr);

  sound().PlayBGM(1);
  EXPECT_TRUE(music().IsPlaying());
  EXPECT_DOUBLE_EQ(music().position(), 0.0);
  EXPECT_EQ(TraceOf("bgm").size(), 2u);
}

TEST_F(SoundManagerTest, MusicVolumeIsTheSavedPercentTimesTheClipFactorReadOnEveryStart) {
  LoadScene("S");
  struct Case {
    float saved;
    int num;
    float volume;
  };
  // Neighbouring cases use different numbers, since asking for the music that is on would keep the
  // old volume. Example: saved 50 with music 2 gives 0.5 x 1.0 = 0.5, and saved 0 with music 1
  // gives 0.
  for (Case c : {Case{100, 0, 0.5f}, Case{100, 1, 0.8f}, Case{50, 2, 0.5f}, Case{100, 3, 0.25f}, Case{0, 1, 0.0f}}) {
    SCOPED_TRACE("bgm " + std::to_string(c.num) + " at " + std::to_string(c.saved) + "%");
    save_.SaveFloat("bgm", c.saved);
    sound().PlayBGM(c.num);
    EXPECT_EQ(MusicName(), "bgm_0" + std::to_string(c.num));
    EXPECT_FLOAT_EQ(music().volume(), c.volume);
  }
}

TEST_F(SoundManagerTest, SetBGMUsesTheFactorOfMusicZeroWhateverIsPlaying) {
  LoadScene("S");
  sound().PlayBGM(3);
  // Music 3 has the factor 0.25, but SetBGM takes the one of music 0: 100 % x 0.5 = 0.5.
  sound().SetBGM(100);
  EXPECT_FLOAT_EQ(music().volume(), 0.5f);
  // The right factor returns with the next start of another number.
  sound().PlayBGM(2);
  EXPECT_FLOAT_EQ(music().volume(), 1.0f);
}

// Sameness is judged by the file, not by the clip object. A different file starts from 0 but keeps
// the 0.8 left by music 1, although bgm_03 has the factor 0.25 in the list.
TEST_F(SoundManagerTest, MusicGivenAsAClipKeepsTheVolumeAndTheSameFileDoesNotRestart) {
  LoadScene("S");
  sound().PlayBGM(1);
  RunSeconds(1);
  double position = music().position();

  // The same file, loaded separately (as another scene's field would hold it).
  sound().PlayBGM(engine_->resources().LoadAudioClip("bgm_01"));
  EXPECT_DOUBLE_EQ(music().position(), position);

  sound().PlayBGM(engine_->resources().LoadAudioClip("bgm_03"));
  EXPECT_EQ(MusicName(), "bgm_03");
  EXPECT_TRUE(music().IsPlaying());
  EXPECT_DOUBLE_EQ(music().position(), 0.0);
  EXPECT_FLOAT_EQ(music().volume(), 0.8f);
}

TEST_F(SoundManagerTest, PausedMusicResumesWhereItStopped) {
  LoadScene("S");
  sound().PlayBGM(1);
  RunSeconds(1);
  // The first argument is true to play on and false to pause; the second is the channel.
  sound().PauseBGM(false, 0);
  double position = music().position();
  RunSeconds(1);
  EXPECT_FALSE(music().IsPlaying());
  EXPECT_DOUBLE_EQ(music().position(), position);

  sound().PauseBGM(true, 0);
  RunSeconds(0.5);
  EXPECT_TRUE(music().IsPlaying());
  EXPECT_NEAR(music().position(), position + 0.5, 0.02);
}

// One line comes from bgm_00 and two from bgm_99: without a clip, the missing music never counts
// as already on, so the repeated call is traced again. The music that was playing before it ends
// too.
TEST_F(SoundManagerTest, MusicWhoseFileIsMissingIsTracedEveryTimeAndSilent) {
  WriteContent("scenes/Missing.json", R"({"objects": [{"name": "Sound", "components": [{"type": "SoundManager",
      "BGM_clip": ["bgm_00", "bgm_99"], "BGMvolume": [0.5, 0.8]}]}]})");
  LoadScene("Missing");
  sound().PlayBGM(0);
  sound().PlayBGM(1);
  sound().PlayBGM(1);
  EXPECT_FALSE(music().IsPlaying());
  EXPECT_EQ(music().clip(), nullptr);
  EXPECT_EQ(TraceOf("bgm").size(), 3u);
}

// ---- effects ----

TEST_F(SoundManagerTest, SeventeenEffectsInOneFrameSixteenPlayAndTheLastIsDropped) {
  LoadScene("S");
  // No time passes between the calls, so no channel becomes idle again. Calls 1 to 16 fill the
  // channels and call 17 finds none.
  for (int i = 0; i < 17; ++i) sound().PlaySE(0);
  EXPECT_EQ(PlayingEffects(), 16);
  EXPECT_EQ(TraceOf("se").size(), 16u);
  EXPECT_EQ(TraceOf("se_dropped").size(), 1u);
}

TEST_F(SoundManagerTest, AnEffectTakesTheFirstIdleChannelEvenIfItStillHoldsItsLastClip) {
  LoadScene("S");
  sound().PlaySE(0);  // 0.5 s, channel 0
  sound().PlaySE(1);  // 2 s, channel 1
  // After one second the 0.5 s effect on channel 0 is over, while the 2 s effect on channel 1
  // still has a second to go.
  RunSeconds(1);
  ASSERT_FALSE(sound().SEsources[0]->IsPlaying());
  ASSERT_TRUE(sound().SEsources[1]->IsPlaying());

  sound().PlaySE(2);
  EXPECT_EQ(sound().SEsources[0]->clip()->name, "se_02");
  EXPECT_TRUE(sound().SEsources[0]->IsPlaying());
  // Channel 2 has never been used. Still being empty shows that the search went by playing state
  // and order, not by which channel has no clip.
  EXPECT_EQ(sound().SEsources[2]->clip(), nullptr);
}

// The first effect gives 100 % x 0.5 = 0.5. The second gives 40 % x 0.2 = 0.08 on channel 1, as
// channel 0 is still busy.
TEST_F(SoundManagerTest, EffectVolumeIsTheSavedPercentTimesTheClipFactorReadOnEveryCall) {
  LoadScene("S");
  sound().PlaySE(1);
  EXPECT_FLOAT_EQ(sound().SEsources[0]->volume(), 0.5f);
  save_.SaveFloat("se", 40);
  sound().PlaySE(2);
  EXPECT_FLOAT_EQ(sound().SEsources[1]->volume(), 0.08f);
}

TEST_F(SoundManagerTest, SetSEChangesPlayingEffectsWithoutTheFactorAndLaterEffectsUseTheSavedValue) {
  LoadScene("S");
  sound().PlaySE(1);
  // Sets every channel to 80 / 100 = 0.8, the idle channel 15 included; with the factor of se_01
  // channel 0 would be at 0.4. The save is untouched, so the next effect gets 100 % x 0.5 again.
  sound().SetSE(80);
  EXPECT_FLOAT_EQ(sound().SEsources[0]->volume(), 0.8f);
  EXPECT_FLOAT_EQ(sound().SEsources[15]->volume(), 0.8f);
  sound().PlaySE(1);
  EXPECT_FLOAT_EQ(sound().SEsources[1]->volume(), 0.5f);
}

TEST_F(SoundManagerTest, TheSoundSwitchAtZeroSilencesWhatPlaysAndEverythingStartedLater) {
  LoadScene("S");
  sound().PlayBGM(1);
  sound().PlaySE(1);
  // What the sound switches do.
  save_.SaveFloat("bgm", 0);
  // Both halves are needed: the saved zeros silence what starts later, and SetBGM and SetSE
  // silence what is sounding now. The effect keeps playing at volume 0 and is not stopped.
  save_.SaveFloat("se", 0);
  sound().SetBGM(0);
  sound().SetSE(0);

  EXPECT_TRUE(sound().SEsources[0]->IsPlaying());
  EXPECT_FLOAT_EQ(sound().SEsources[0]->volume(), 0.0f);
  EXPECT_FLOAT_EQ(music().volume(), 0.0f);
  sound().PlaySE(0);
  EXPECT_FLOAT_EQ(sound().SEsources[1]->volume(), 0.0f);
  sound().PlayBGM(2);
  EXPECT_FLOAT_EQ(music().volume(), 0.0f);
}

// Effect 1 lasts 2 s, so all five are still sounding when StopSE is called. The whole call leaves
// one trace line, not one per channel.
TEST_F(SoundManagerTest, StopSEStopsAndEmptiesEveryEffectChannel) {
  LoadScene("S");
  for (int i = 0; i < 5; ++i) sound().PlaySE(1);
  sound().StopSE();
  EXPECT_EQ(PlayingEffects(), 0);
  for (auto& channel : sound().SEsources) EXPECT_EQ(channel->clip(), nullptr);
  EXPECT_EQ(TraceOf("se_stop").size(), 1u);
}

// Valid numbers are 0 to 3 for music, 0 to 2 for effects and 0 for the music channel, so each list
// is tried just past its end and the first two also at -1.
TEST_F(SoundManagerTest, NumbersOutsideTheListsChangeNothing) {
  LoadScene("S");
  sound().PlayBGM(1);
  sound().PlayBGM(-1);
  sound().PlayBGM(4);
  sound().PlaySE(3);
  sound().PlaySE(-1);
  sound().StopBGM(1);
  sound().PauseBGM(false, 1);
  EXPECT_EQ(MusicName(), "bgm_01");
  EXPECT_TRUE(music().IsPlaying());
  EXPECT_EQ(PlayingEffects(), 0);
  EXPECT_EQ(TraceOf("bgm").size(), 1u);
  EXPECT_EQ(TraceOf("se").size(), 0u);
}

// ---- the scene components ----

class SoundComponentsTest : public SoundManagerTest {
 protected:
  // Runs after the base constructor has written the sound files, then loads the scene, so each
  // test starts with it running. Jingle begins switched off, which keeps its effect silent until a
  // test turns it on. The "#sound" target refers to the id given in kSoundObject.
  SoundComponentsTest() {
    WriteContent("scenes/Play.json", std::string(R"({"objects": [)") + kSoundObject + R"(,
      {"name": "Music", "components": [{"type": "ActiveBgm", "bgm": 2}]},
      {"name": "Jingle", "active": false, "components": [{"type": "ActiveSE", "se": 2}]},
      {"name": "Click", "pos": [300, 300], "size": [200, 100],
       "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ButtonSe", "se_num": 1}]},
      {"name": "Bound", "pos": [700, 300], "size": [200, 100],
       "components": [{"type": "Image"}, {"type": "Button", "on_click": [{"target": "#sound", "call": "SoundManager.PlaySE", "arg": 0}]}]}
    ]})");
    LoadScene("Play");
  }

  // Lists effect numbers in the order they were started; dropped effects have their own event and
  // do not appear.
  std::vector<int> PlayedEffects() {
    std::vector<int> nums;
    for (const auto& line : TraceOf("se")) nums.push_back(line["num"].get<int>());
    return nums;
  }
};

TEST_F(SoundComponentsTest, ActiveBgmStartsItsMusicWhenTheSceneStarts) {
  EXPECT_EQ(MusicName(), "bgm_02");
  EXPECT_TRUE(music().IsPlaying());
}

TEST_F(SoundComponentsTest, ActiveSEPlaysEachTimeItsObjectIsSwitchedOn) {
  EXPECT_TRUE(PlayedEffects().empty());
  GameObject& jingle = Find("Jingle");
  jingle.SetActive(true);
  jingle.SetActive(false);
  jingle.SetActive(true);
  EXPECT_EQ(PlayedEffects(), (std::vector<int>{2, 2}));
}

TEST_F(SoundComponentsTest, ButtonSePlaysOnAClickButNotWhenTheReleaseIsElsewhere) {
  Tap("Click");
  EXPECT_EQ(PlayedEffects(), (std::vector<int>{1}));

  // Pressed on the button but released far outside it, so this is no click and the list must still
  // hold the single entry from the tap.
  engine_->PointerDown(Find("Click").WorldRect().Centre());
  RunFrames(1);
  engine_->PointerUp({900, 1500});
  RunFrames(1);
  EXPECT_EQ(PlayedEffects(), (std::vector<int>{1}));
}

TEST_F(SoundComponentsTest, AButtonCanCallPlaySEWithANumber) {
  Tap("Bound");
  EXPECT_EQ(PlayedEffects(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace pb
