#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "soundgen/recipe_parser.h"
#include "soundgen/sound_renderer.h"

namespace pb {
namespace {

const std::filesystem::path kAudio = std::filesystem::path(PB_SOURCE_DIR) / "content" / "audio";

// Numbers of the recipes in a folder, read from names of the form NN.txt.
std::set<int> RecipeNumbers(const std::string& kind, std::vector<std::string>& strays) {
  std::set<int> numbers;
  for (const auto& entry : std::filesystem::directory_iterator(kAudio / kind)) {
    std::string name = entry.path().filename().string();
    bool is_recipe = name.size() == 6 && name.ends_with(".txt") && std::isdigit(static_cast<unsigned char>(name[0])) &&
                     std::isdigit(static_cast<unsigned char>(name[1]));
    if (is_recipe) numbers.insert(std::stoi(name.substr(0, 2)));
    else strays.push_back(kind + "/" + name);
  }
  return numbers;
}

std::set<int> Range(int first, int last) {
  std::set<int> numbers;
  for (int n = first; n <= last; ++n) numbers.insert(n);
  return numbers;
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST(SoundgenContent, EveryMusicAndEffectNumberHasExactlyOneRecipe) {
  std::vector<std::string> strays;
  EXPECT_EQ(RecipeNumbers("bgm", strays), Range(0, 14));
  EXPECT_EQ(RecipeNumbers("se", strays), Range(0, 68));
  EXPECT_TRUE(strays.empty()) << "unexpected file " << strays.front();
}

class SoundgenContentRendered : public testing::Test {
 protected:
  struct Rendered {
    SoundRecipe recipe;
    std::vector<float> samples;
  };

  static void SetUpTestSuite() {
    const SoundRenderer renderer;
    for (int n = 0; n <= 14; ++n) Load(renderer, "bgm", n);
    for (int n = 0; n <= 68; ++n) Load(renderer, "se", n);
  }

  static void Load(const SoundRenderer& renderer, const std::string& kind, int n) {
    std::string name = kind + "/" + Two(n) + ".txt";
    SoundRecipe recipe = RecipeParser::ParseFile(kAudio / name);
    auto samples = renderer.Render(recipe);
    sounds_->emplace(name, Rendered{std::move(recipe), std::move(samples)});
  }

  static double Seconds(const Rendered& sound) {
    return static_cast<double>(sound.samples.size()) / SoundRenderer::kSampleRate;
  }

  static double Peak(const Rendered& sound) {
    double peak = 0.0;
    for (float s : sound.samples) peak = std::max(peak, std::abs(double{s}));
    return peak;
  }

  static inline std::map<std::string, Rendered>* sounds_ = new std::map<std::string, Rendered>();
};

TEST_F(SoundgenContentRendered, MusicLoopsLastEightToTwentySecondsAndMeetAtTheSeam) {
  for (int n = 0; n <= 14; ++n) {
    const Rendered& music = sounds_->at("bgm/" + Two(n) + ".txt");
    EXPECT_TRUE(music.recipe.is_loop) << n;
    EXPECT_GE(Seconds(music), 8.0) << n;
    EXPECT_LE(Seconds(music), 20.0) << n;
    double seam = std::abs(double{music.samples.front()} - music.samples.back());
    EXPECT_LT(seam, 0.05) << "music " << n << " clicks where it loops";
  }
}

TEST_F(SoundgenContentRendered, EffectsAreOneShotsThatCanBeHeard) {
  for (int n = 0; n <= 68; ++n) {
    const Rendered& effect = sounds_->at("se/" + Two(n) + ".txt");
    EXPECT_FALSE(effect.recipe.is_loop) << n;
    EXPECT_GT(Peak(effect), 0.1) << "effect " << n << " is next to silent";
    EXPECT_LE(Seconds(effect), 6.0) << n;
  }
}

TEST_F(SoundgenContentRendered, VoiceBlipsAreSyllableShort) {
  std::set<int> blips = {0, 22, 23, 24, 27, 30, 31};
  for (int n = 46; n <= 61; ++n) blips.insert(n);
  for (int n : blips) {
    double seconds = Seconds(sounds_->at("se/" + Two(n) + ".txt"));
    EXPECT_GE(seconds, 0.05) << "voice blip " << n;
    EXPECT_LE(seconds, 0.2) << "voice blip " << n;
  }
}

TEST_F(SoundgenContentRendered, NoTwoSoundsAreTheSame) {
  std::map<std::vector<std::int16_t>, std::string> seen;
  for (const auto& [name, sound] : *sounds_) {
    auto [it, is_new] = seen.emplace(SoundRenderer::ToPcm16(sound.samples), name);
    EXPECT_TRUE(is_new) << name << " sounds exactly like " << it->second;
  }
}

}  // namespace
}  // namespace pb
