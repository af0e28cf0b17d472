/*
 * Tests the path from recipe text through the parser and renderer to samples, and on to 16-bit
 * values and WAV bytes. Most tests render a tiny recipe written inline and measure the result with
 * Peak or LargestStep, so they do not depend on exact sample values. Lengths are exact, however,
 * and follow from tempo, beats and release. The last two tests give the WAV encoder and the 16-bit
 * conversion hand-made samples instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "soundgen/recipe_parser.h"
#include "soundgen/sound_renderer.h"
#include "soundgen/wav_file.h"

namespace pb {
namespace {

std::vector<float> Render(const char* text) {
  return SoundRenderer().Render(RecipeParser::Parse(text, "test.txt"));
}

// Looks at samples from `from` up to but not including `to`; a `to` past the end is cut to the
// size, and an empty range gives 0.
double Peak(const std::vector<float>& samples, size_t from, size_t to) {
  double peak = 0.0;
  for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(double{samples[i]}));
  return peak;
}

// The biggest jump between neighbouring samples, used as the yardstick for how far a wave moves
// naturally within one sample.
double LargestStep(const std::vector<float>& samples) {
  double step = 0.0;
  for (size_t i = 1; i < samples.size(); ++i) step = std::max(step, std::abs(double{samples[i]} - samples[i - 1]));
  return step;
}

TEST(SoundgenRender, ALoopLastsExactlyItsBeats) {
  // 8 beats at 120 bpm = 4 s, however far the last note's release rings on.
  auto samples = Render("tempo 120\nloop 8\ntrack t\n  env 5 50 0.5 900\n  notes C4 2 E4 2 G4 2 C5 2\n");
  EXPECT_EQ(samples.size(), 4u * 44100u);
}

TEST(SoundgenRender, AOneShotLastsUntilItsLastReleaseEnds) {
  // A quarter at 120 bpm held whole (500 ms) plus a 100 ms release.
  auto samples = Render("tempo 120\ntrack t\n  env 5 50 0.5 100\n  gate 1\n  notes C5 4\n");
  // At 120 bpm a beat is 22050 samples; 100 ms of release adds 4410, which makes 26460.
  EXPECT_EQ(samples.size(), 26460u);
  EXPECT_GT(Peak(samples, 0, samples.size()), 0.1);
  EXPECT_LT(std::abs(samples.back()), 1e-3);
}

TEST(SoundgenRender, ALoopMeetsItselfAtTheSeamWithoutAClick) {
  // The note is held across the end of the loop: its release continues at the start.
  auto samples = Render("tempo 120\nloop 4\ntrack t\n  wave sine\n  env 5 50 0.8 400\n  gate 1\n  volume 1\n"
                        "  notes E4 1\n");
  ASSERT_EQ(samples.size(), 88200u);
  // An assertion that stops the test: near a zero crossing even a broken seam would be small, and
  // the checks below would prove nothing.
  ASSERT_GT(std::abs(samples.back()), 0.2) << "the seam must fall where the wave is loud to show a click";
  double seam = std::abs(double{samples.front()} - samples.back());
  // The note's own first sample is silent, so the front value comes from the wrapped release. The
  // seam may be no larger than a normal step of the wave, with 1% to spare.
  EXPECT_LE(seam, LargestStep(samples) * 1.01);
  EXPECT_LT(seam, 0.06);
}

TEST(SoundgenRender, EchoAndReverbPastALoopsEndRingOnAtItsStart) {
  // The only note sits in the last half beat; anything heard before it is its echo or reverb
  // wrapped round from the end.
  const char* dry = "tempo 120\nloop 4\ntrack t\n  env 2 40 0.6 40\n  gate 0.5\n  notes R 2. R 8 A5 8\n";
  const char* echoed = "tempo 120\nloop 4\ntrack t\n  env 2 40 0.6 40\n  gate 0.5\n  echo 200 0.5 0.5\n"
                       "  notes R 2. R 8 A5 8\n";
  const char* reverbed = "tempo 120\nloop 4\nreverb 0.5 0.8\ntrack t\n  env 2 40 0.6 40\n  gate 0.5\n"
                         "  notes R 2. R 8 A5 8\n";
  const size_t first_half_second = 22050;
  // The note starts at beat 3.5, or 1.75 s. Held for 0.125 s with a 40 ms release, it ends near
  // 1.92 s, inside the 2 s loop, so the dry version leaves the start silent. An echo 200 ms later
  // runs from 1.95 s past the end and wraps.
  EXPECT_LT(Peak(Render(dry), 0, first_half_second), 1e-6);
  EXPECT_GT(Peak(Render(echoed), 0, first_half_second), 0.02);
  EXPECT_GT(Peak(Render(reverbed), 0, first_half_second), 0.005);
}

TEST(SoundgenRender, EqualRecipesGiveEqualBytesWhateverWasRenderedBefore) {
  const char* busy = "tempo 100\nloop 4\nreverb 0.3\n"
                     "track a\n  wave noise\n  filter band 300>3000 2\n  notes x 8 R 8 x 4 x 2\n"
                     "track b\n  wave voice\n  vowel a>i\n  breath 0.3\n  notes C4 4 E4 4 G4 2\n"
                     "track c\n  wave pluck\n  echo 150 0.4\n  notes C3+G3 2 D3 2\n"
                     "track d\n  wave snare\n  notes [x 8]x8\n";
  const char* other = "tempo 140\ntrack a\n  wave hat\n  notes x 8 x 8 x 8\n";
  auto bytes = [](const char* text) {
    return WavFile::Encode(SoundRenderer::ToPcm16(Render(text)), SoundRenderer::kSampleRate);
  };
  auto first = bytes(busy);
  // Rendering something else in between would expose noise or filter state carried over from one
  // render to the next.
  auto unrelated = bytes(other);
  auto again = bytes(busy);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, unrelated);
}

TEST(SoundgenRender, ChordsGlidesAndLoudnessChangeTheSound) {
  auto plain = Render("track t\n  notes C4 4\n");
  EXPECT_NE(plain, Render("track t\n  notes C4+E4 4\n"));
  EXPECT_NE(plain, Render("track t\n  notes C4>C5 4\n"));
  auto loud = Render("track t\n  notes C4! 4\n");
  // The parser gives '!' a velocity of 1.35, so asking for a factor of 1.2 leaves some margin.
  EXPECT_GT(Peak(loud, 0, loud.size()), Peak(plain, 0, plain.size()) * 1.2);
}

TEST(SoundgenRender, KeepsEveryWaveformAudibleAndWithinFullScale) {
  for (const char* wave : {"sine", "triangle", "square", "saw", "noise", "bell", "keys", "pluck", "voice", "kick",
                           "snare", "hat"}) {
    // Gain 4 and volume 4 are the highest values the parser accepts, so this pushes each waveform
    // as hard as a recipe can.
    std::string text = std::string("gain 4\ntrack t\n  wave ") + wave + "\n  volume 4\n  notes C4 4\n";
    auto samples = SoundRenderer().Render(RecipeParser::Parse(text, "wave.txt"));
    double peak = Peak(samples, 0, samples.size());
    EXPECT_GT(peak, 0.5) << wave;
    EXPECT_LE(peak, 1.0) << wave;
  }
}

TEST(SoundgenWav, WritesAMono16BitHeaderAndLittleEndianSamples) {
  auto bytes = WavFile::Encode({0, 1, -2}, 44100);
  // A 44-byte header plus three samples of two bytes. The lambdas below index without checks, so a
  // wrong size must stop the test here.
  ASSERT_EQ(bytes.size(), 44u + 6u);
  auto text = [&](size_t at) { return std::string(bytes.begin() + at, bytes.begin() + at + 4); };
  auto u32 = [&](size_t at) {
    // Each byte is widened before its shift, so a top byte of 128 or more does not overflow a
    // signed int.
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
  };
  auto u16 = [&](size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); };
  EXPECT_EQ(text(0), "RIFF");
  // The RIFF size leaves out the first eight bytes: 50 - 8 = 42.
  EXPECT_EQ(u32(4), 42u);
  EXPECT_EQ(text(8), "WAVE");
  EXPECT_EQ(text(12), "fmt ");
  EXPECT_EQ(u16(20), 1);   // PCM
  EXPECT_EQ(u16(22), 1);   // mono
  EXPECT_EQ(u32(24), 44100u);
  // Bytes per second: 44100 samples of two bytes each.
  EXPECT_EQ(u32(28), 88200u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(text(36), "data");
  EXPECT_EQ(u32(40), 6u);
  EXPECT_EQ(u16(44), 0);
  EXPECT_EQ(u16(46), 1);
  EXPECT_EQ(u16(48), 0xFFFE);
}

TEST(SoundgenWav, RoundsAndClampsToSixteenBits) {
  auto pcm = SoundRenderer::ToPcm16({0.0f, 1.0f, -1.0f, 1.5f, -3.0f, 0.5f});
  // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. The last value is 0.5 ×
  // 32767 = 16383.5, rounded up to 16384.
  EXPECT_EQ(pcm, (std::vector<std::int16_t>{0, 32767, -32767, 32767, -32767, 16384}));
}

}  // namespace
}  // namespace pb
