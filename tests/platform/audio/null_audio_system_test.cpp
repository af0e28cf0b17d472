// The silent audio backend: channels play for a clip's length in game time, so that "is playing"
// means in headless runs what it means with sound.
#include "platform/audio/null_audio_system.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace pb {
namespace {

// Every call makes a new clip object, even for equal lengths; the name and file are placeholders,
// since only the length matters here.
AudioClipRef ClipOf(double seconds) { return std::make_shared<AudioClip>(AudioClip{"se_00", "se_00.wav", seconds}); }

TEST(NullAudioSystem, AClipPlaysForItsLengthThenStopsAndRewinds) {
  NullAudioSystem audio;
  auto channel = audio.CreateChannel();
  channel->SetClip(ClipOf(0.5));
  channel->Play();
  audio.Update(0.3);
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_DOUBLE_EQ(channel->position(), 0.3);
  // 0.3 + 0.25 passes the 0.5 s length. The excess is dropped and the position returns to zero,
  // ready for another Play.
  audio.Update(0.25);
  EXPECT_FALSE(channel->IsPlaying());
  EXPECT_DOUBLE_EQ(channel->position(), 0.0);
}

TEST(NullAudioSystem, ALoopingChannelWrapsAroundUntilStopped) {
  NullAudioSystem audio;
  auto channel = audio.CreateChannel();
  channel->SetClip(ClipOf(0.5));
  channel->SetLoop(true);
  channel->Play();
  audio.Update(0.6);
  // 1.2 s in total is two full loops of 0.5 s plus 0.2 s. The remainder carries over at each wrap;
  // restarting from zero would lose it.
  audio.Update(0.6);
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_NEAR(channel->position(), 0.2, 1e-9);
  channel->Stop();
  EXPECT_FALSE(channel->IsPlaying());
  EXPECT_DOUBLE_EQ(channel->position(), 0.0);
}

TEST(NullAudioSystem, PauseHoldsThePositionAndPlayResumesFromIt) {
  NullAudioSystem audio;
  auto channel = audio.CreateChannel();
  channel->SetClip(ClipOf(1.0));
  channel->Play();
  audio.Update(0.2);
  channel->Pause();
  // Far longer than the clip, so a paused channel that still advanced would be caught.
  audio.Update(5.0);
  EXPECT_FALSE(channel->IsPlaying());
  EXPECT_TRUE(channel->IsPaused());
  EXPECT_DOUBLE_EQ(channel->position(), 0.2);
  channel->Play();
  audio.Update(0.2);
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_FALSE(channel->IsPaused());
  EXPECT_DOUBLE_EQ(channel->position(), 0.4);
}

TEST(NullAudioSystem, NothingPlaysWithoutAClipAndANewClipStopsTheOldOne) {
  NullAudioSystem audio;
  auto channel = audio.CreateChannel();
  channel->Play();
  EXPECT_FALSE(channel->IsPlaying());
  channel->SetClip(ClipOf(2.0));
  channel->Play();
  audio.Update(0.5);
  // The same length but a different clip object: setting it stops playback and rewinds, and Play
  // must be called again.
  channel->SetClip(ClipOf(2.0));
  EXPECT_FALSE(channel->IsPlaying());
  EXPECT_DOUBLE_EQ(channel->position(), 0.0);
}

TEST(NullAudioSystem, AClipOfUnknownLengthPlaysOneSecond) {
  NullAudioSystem audio;
  auto channel = audio.CreateChannel();
  channel->SetClip(ClipOf(0));  // an OGG file: its length is not read
  channel->Play();
  audio.Update(0.9);
  EXPECT_TRUE(channel->IsPlaying());
  // 1.1 s in total, just past the one second assumed for a length of 0.
  audio.Update(0.2);
  EXPECT_FALSE(channel->IsPlaying());
}

class NullAudioInTheEngineTest : public EngineFixture {};

TEST_F(NullAudioInTheEngineTest, EngineFramesAdvanceTheChannelsInGameTime) {
  auto channel = audio_.CreateChannel();
  channel->SetClip(ClipOf(0.5));
  channel->Play();
  // 29 frames of 1/60 s come to about 0.483 s, just short of the clip's end; the thirtieth reaches
  // 0.5 s. The test never calls Update itself, so the engine's frames must do it.
  RunFrames(29);
  EXPECT_TRUE(channel->IsPlaying());
  RunFrames(1);
  EXPECT_FALSE(channel->IsPlaying());
}

}  // namespace
}  // namespace pb
