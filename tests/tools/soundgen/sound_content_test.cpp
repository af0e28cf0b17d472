/*
 * Checks the recipes in the audio content folder by parsing and rendering them for real. One test
 * compares the numbered file names with the expected ranges. The others render a whole folder
 * through RenderAll and test length, peak level, loop seam and mutual difference on the samples.
 * RenderAll keeps results in number order, so a sound's index in the vector is also its number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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
    // Six characters with ".txt" at the end leave exactly two for the number. The casts matter
    // because isdigit is undefined for a negative char.
    bool is_recipe = name.size() == 6 && name.ends_with(".txt") && std::isdigit(static_cast<unsigned char>(name[0])) &&
                     std::isdigit(static_cast<unsigned char>(name[1]));
    // "07.txt" becomes 7. Other names go to strays, so a misnamed recipe is reported by name
    // instead of just leaving a gap.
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
  // Both RecipeNumbers calls must come first, as they fill strays. The message is evaluated on
  // failure alone, so front() is not reached on an empty vector.
  EXPECT_TRUE(strays.empty()) << "unexpected file " << strays.front();
}

struct Rendered {
  std::string name;
  SoundRecipe recipe;
  std::vector<float> samples;

  double seconds() const { return static_cast<double>(samples.size()) / SoundRenderer::kSampleRate; }
  double peak() const {
    double peak = 0.0;
    for (float s : samples) peak = std::max(peak, std::abs(double{s}));
    return peak;
  }
};

std::vector<Rendered> RenderAll(const std::string& kind, int last) {
  const SoundRenderer renderer;
  std::vector<Rendered> sounds;
  // The range includes `last`. A recipe that does not parse throws RecipeError here and so fails
  // the calling test.
  for (int n = 0; n <= last; ++n) {
    std::string name = kind + "/" + Two(n) + ".txt";
    SoundRecipe recipe = RecipeParser::ParseFile(kAudio / name);
    std::vector<float> samples = renderer.Render(recipe);
    sounds.push_back({name, std::move(recipe), std::move(samples)});
  }
  return sounds;
}

void ExpectAllDifferent(const std::vector<Rendered>& sounds) {
  std::map<std::vector<std::int16_t>, std::string> seen;
  for (const Rendered& sound : sounds) {
    // Comparing the 16-bit form ignores differences too small to survive rounding. On a duplicate,
    // emplace keeps the earlier entry, which lets the message name both sounds.
    auto [it, is_new] = seen.emplace(SoundRenderer::ToPcm16(sound.samples), sound.name);
    EXPECT_TRUE(is_new) << sound.name << " sounds exactly like " << it->second;
  }
}

TEST(SoundgenContent, MusicLoopsLastEightToTwentySecondsMeetAtTheSeamAndDiffer) {
  std::vector<Rendered> music = RenderAll("bgm", 14);
  for (const Rendered& loop : music) {
    EXPECT_TRUE(loop.recipe.is_loop) << loop.name;
    EXPECT_GE(loop.seconds(), 8.0) << loop.name;
    EXPECT_LE(loop.seconds(), 20.0) << loop.name;
    EXPECT_GT(loop.peak(), 0.3) << loop.name;
    // When the loop repeats, the first sample directly follows the last one, so a large gap
    // between them is heard as a click.
    double seam = std::abs(double{loop.samples.front()} - loop.samples.back());
    EXPECT_LT(seam, 0.05) << loop.name << " clicks where it loops";
  }
  ExpectAllDifferent(music);
}

TEST(SoundgenContent, EffectsAreAudibleOneShotsVoiceBlipsAreSyllableShortAndAllDiffer) {
  std::set<int> blips = {0, 22, 23, 24, 27, 30, 31};
  // Adds the sixteen numbers 46 to 61 to the seven above; these get the tighter limit of 0.05 to
  // 0.2 s.
  for (int n = 46; n <= 61; ++n) blips.insert(n);
  std::vector<Rendered> effects = RenderAll("se", 68);
  for (int n = 0; n <= 68; ++n) {
    const Rendered& effect = effects[static_cast<size_t>(n)];
    EXPECT_FALSE(effect.recipe.is_loop) << effect.name;
    EXPECT_GT(effect.peak(), 0.1) << effect.name << " is next to silent";
    EXPECT_LE(effect.seconds(), 6.0) << effect.name;
    if (blips.count(n)) {
      EXPECT_GE(effect.seconds(), 0.05) << "voice blip " << effect.name;
      EXPECT_LE(effect.seconds(), 0.2) << "voice blip " << effect.name;
    }
  }
  ExpectAllDifferent(effects);
}

}  // namespace
}  // namespace pb
