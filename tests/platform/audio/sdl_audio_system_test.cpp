// The SDL_mixer backend on SDL's dummy sound driver (it plays in real time and needs no sound
// card). The clip is ten seconds of silence, so nothing here ends on its own during a test.
#include "platform/audio/sdl_audio_system.h"

#include "platform/base/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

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
    file_ = std::filesystem::temp_directory_path() / ("pb-audio-" + std::to_string(::getpid()) + ".wav");
    WriteSilentWav(file_, 10);
    clip_ = std::make_shared<AudioClip>(AudioClip{"silence", file_, 10});
  }
  void TearDown() override {
    audio_.reset();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }

  std::unique_ptr<SdlAudioSystem> audio_;
  std::filesystem::path file_;
  AudioClipRef clip_;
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
  channel->SetPosition(6.0);
  channel->Play();
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_GE(channel->position(), 6.0);
  EXPECT_LT(channel->position(), 10.0);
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
  }
}

TEST_F(SdlAudioSystemTest, TheDeviceOpensOnlyOnce) {
  std::string error;
  EXPECT_FALSE(SdlAudioSystem::Open(error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace pb
