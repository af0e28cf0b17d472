// The SDL_mixer backend on SDL's dummy sound driver (it plays in real time and needs no sound
// card). The clips are seconds of silence, so nothing here ends on its own during a test: a short
// one (decoded at once, like an effect) and a long one (decoded in the background, like music).
#include "platform/audio/sdl_audio_system.h"

#include "platform/base/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

namespace pb {
namespace {

void WriteSilentWav(const std::filesystem::path& file, int seconds) {
  const uint32_t rate = 22050;
  const uint32_t data_bytes = rate * 2 * static_cast<uint32_t>(seconds);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + data_bytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(data_bytes);
  out << std::string(data_bytes, '\0');
}

class SdlAudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    audio_ = SdlAudioSystem::Open(error);
    if (!audio_) GTEST_SKIP() << "no dummy sound driver: " << error;
    const std::string stem = "pb-audio-" + std::to_string(::getpid());
    file_ = std::filesystem::temp_directory_path() / (stem + ".wav");
    long_file_ = std::filesystem::temp_directory_path() / (stem + "-long.wav");
    WriteSilentWav(file_, 5);
    WriteSilentWav(long_file_, 10);
    clip_ = std::make_shared<AudioClip>(AudioClip{"silence", file_, 5});
    long_clip_ = std::make_shared<AudioClip>(AudioClip{"long silence", long_file_, 10});
  }
  void TearDown() override {
    audio_.reset();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    std::filesystem::remove(long_file_, ec);
  }

  // Runs frames until the channel's position moves past `from` (its clip reached the mixer), for
  // at most five seconds. False when it never did.
  bool FramesUntilItMoves(AudioChannel& channel, double from) {
    for (int i = 0; i < 500; ++i) {
      audio_->Update(1.0 / 60);
      if (channel.position() > from) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::unique_ptr<SdlAudioSystem> audio_;
  std::filesystem::path file_;
  std::filesystem::path long_file_;
  AudioClipRef clip_;
  AudioClipRef long_clip_;
};

TEST_F(SdlAudioSystemTest, AChannelPausesEvenRightAfterTheDeviceOpensThenResumesAndStops) {
  auto channel = audio_->CreateChannel();
  channel->SetClip(clip_);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  channel->Pause();
  EXPECT_FALSE(channel->IsPlaying());
  EXPECT_TRUE(channel->IsPaused());
  const double held = channel->position();
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_GE(channel->position(), held);
  channel->Stop();
  audio_->Update(1.0 / 60);
  EXPECT_FALSE(channel->IsPlaying());
  EXPECT_DOUBLE_EQ(channel->position(), 0.0);
}

TEST_F(SdlAudioSystemTest, EveryChannelHasAMixerChannelOfItsOwnBeyondTheSeventeenOpened) {
  std::vector<std::unique_ptr<AudioChannel>> channels;
  for (int i = 0; i < 20; ++i) {
    channels.push_back(audio_->CreateChannel());
    channels.back()->SetClip(clip_);
    channels.back()->Play();
  }
  audio_->Update(1.0 / 60);
  for (size_t i = 0; i < channels.size(); ++i) EXPECT_TRUE(channels[i]->IsPlaying()) << "channel " << i;
  channels[3].reset();  // its mixer channel is reused, and the others play on
  channels[3] = audio_->CreateChannel();
  EXPECT_FALSE(channels[3]->IsPlaying());
  EXPECT_TRUE(channels[4]->IsPlaying());
}

TEST_F(SdlAudioSystemTest, AStartPartWayThroughPlaysFromThere) {
  auto channel = audio_->CreateChannel();
  channel->SetClip(clip_);
  channel->SetPosition(3.0);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_GE(channel->position(), 3.0);
  EXPECT_LT(channel->position(), 5.0);
}

TEST_F(SdlAudioSystemTest, ALongClipCountsAsPlayingWhileItDecodesThenStartsWhereItWasAsked) {
  auto channel = audio_->CreateChannel();
  channel->SetClip(long_clip_);
  channel->SetPosition(3.0);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_GE(channel->position(), 3.0);
  ASSERT_TRUE(FramesUntilItMoves(*channel, 3.0));
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_LT(channel->position(), 10.0);

  // Paused before it was ready, it stays paused; played again, it starts from where it was.
  const std::filesystem::path another = long_file_.string() + "-2.wav";
  WriteSilentWav(another, 10);
  auto other = audio_->CreateChannel();
  other->SetClip(std::make_shared<AudioClip>(AudioClip{"another long silence", another, 10}));
  other->Play();
  other->Pause();
  EXPECT_TRUE(other->IsPaused());
  EXPECT_FALSE(other->IsPlaying());
  other->Play();
  EXPECT_TRUE(FramesUntilItMoves(*other, 0.0));
  other.reset();
  channel.reset();
  std::error_code ec;
  std::filesystem::remove(another, ec);
}

TEST_F(SdlAudioSystemTest, AClipThatCannotBeDecodedStopsInsteadOfPlayingOnInSilence) {
  const std::filesystem::path bad = long_file_.string() + ".ogg";
  std::ofstream(bad, std::ios::binary) << "OggS but no sound at all";
  for (double seconds : {1.0, 60.0}) {  // decoded at once, and in the background
    auto channel = audio_->CreateChannel();
    channel->SetClip(std::make_shared<AudioClip>(AudioClip{"broken", bad, seconds}));
    channel->Play();
    for (int i = 0; i < 500 && channel->IsPlaying(); ++i) {
      audio_->Update(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(channel->IsPlaying()) << seconds << " s";
  }
  std::error_code ec;
  std::filesystem::remove(bad, ec);
}

TEST_F(SdlAudioSystemTest, ShortClipsStayDecodedWithinTheirBudgetTheLeastRecentlyPlayedGoingFirst) {
  // Eight effects of three seconds, each about half a megabyte at the device's rate; the first
  // stays on its channel, the others are played once and let go.
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 8; ++i) {
    files.push_back(file_.string() + "-" + std::to_string(i) + ".wav");
    WriteSilentWav(files.back(), 3);
  }
  auto held = audio_->CreateChannel();
  held->SetClip(std::make_shared<AudioClip>(AudioClip{"held", files[0], 3}));
  held->Play();
  const size_t one = audio_->decoded_bytes();
  ASSERT_GT(one, 400000u);
  auto channel = audio_->CreateChannel();
  for (size_t i = 1; i < files.size(); ++i) {
    channel->SetClip(std::make_shared<AudioClip>(AudioClip{"effect", files[i], 3}));
    channel->Play();
    EXPECT_TRUE(channel->IsPlaying()) << i;
    channel->SetClip(nullptr);
  }
  channel->SetClip(std::make_shared<AudioClip>(AudioClip{"the last one again", files.back(), 3}));
  // The held ones, and within the budget the latest of the others.
  EXPECT_LE(audio_->decoded_bytes(), 2 * one + (2u << 20));
  EXPECT_GE(audio_->decoded_bytes(), 4 * one);
  EXPECT_TRUE(held->IsPlaying());
  held.reset();
  channel.reset();
  std::error_code ec;
  for (const auto& f : files) std::filesystem::remove(f, ec);
}

TEST_F(SdlAudioSystemTest, EffectsAskedForAheadAreDecodedOnAWorkerNearestFirstWithinTheBudget) {
  // Effects of three seconds, each about half a megabyte at the device's rate: three fit in the
  // budget. Music is never decoded ahead.
  std::vector<AudioClipRef> first{long_clip_}, second;
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 8; ++i) {
    files.push_back(file_.string() + "-ahead-" + std::to_string(i) + ".wav");
    WriteSilentWav(files.back(), 3);
    (i < 5 ? first : second).push_back(std::make_shared<AudioClip>(AudioClip{"effect", files.back(), 3}));
  }
  std::shared_future<void> ready = audio_->Prepare(first);
  // Played at once, one still on its way sounds in this frame, as one never asked for would.
  auto channel = audio_->CreateChannel();
  channel->SetClip(first[2]);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_TRUE(FramesUntilItMoves(*channel, 0.0));
  ASSERT_EQ(ready.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const double one = 3.0 * 44100 * 2 * 2;
  EXPECT_NEAR(static_cast<double>(audio_->decoded_bytes()), 3 * one, one * 0.01) << "the first three effects only";
  // The next request lets the last one's go, but what a channel plays stays.
  ready = audio_->Prepare(second);
  ASSERT_EQ(ready.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NEAR(static_cast<double>(audio_->decoded_bytes()), 4 * one, one * 0.01);
  EXPECT_TRUE(channel->IsPlaying());
  channel.reset();
  std::error_code ec;
  for (const auto& f : files) std::filesystem::remove(f, ec);
}

TEST_F(SdlAudioSystemTest, TheGameSOggMusicAndEffectsDecodeAndPlay) {
  Resources game(std::filesystem::path(PB_SOURCE_DIR) / "content");
  for (const char* name : {"bgm_00", "se_00"}) {
    auto clip = game.LoadAudioClip(name);
    ASSERT_TRUE(clip) << name;
    auto channel = audio_->CreateChannel();
    channel->SetClip(clip);
    channel->Play();
    EXPECT_TRUE(channel->IsPlaying()) << name;
    EXPECT_TRUE(FramesUntilItMoves(*channel, 0.0)) << name;
  }
  // Decoded to the device's 44.1 kHz stereo 16-bit, the effect keeps its length (the files are mono).
  auto effect = game.LoadAudioClip("se_00");
  auto channel = audio_->CreateChannel();
  channel->SetClip(effect);
  channel->Play();
  const double expected = effect->seconds * 44100 * 2 * 2;
  EXPECT_NEAR(static_cast<double>(audio_->decoded_bytes()), expected, expected * 0.01);
}

TEST_F(SdlAudioSystemTest, TheDeviceOpensOnlyOnce) {
  std::string error;
  EXPECT_FALSE(SdlAudioSystem::Open(error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace pb
