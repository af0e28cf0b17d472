/*
 * Parses short valid recipes and checks the tracks and notes that come out. Starts and lengths are
 * compared in beats, a quarter note being one beat, and pitches in hertz, with Hz giving the
 * expected values. The cases go from plain settings through lengths and pitches to repeated groups
 * and loops.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "soundgen/recipe_parser.h"

namespace pb {
namespace {

// Equal temperament from A4, note 69, at 440 Hz: 12 steps up double the pitch, so Hz(81) is 880.
double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

TEST(SoundgenParser, ReadsHeaderTrackSettingsAndNotesInOrder) {
  SoundRecipe recipe = RecipeParser::Parse(
      "# a comment line\n"
      "tempo 90\n"
      "gain 0.5\n"
      "reverb 0.2 0.7\n"
      "track lead   # trailing comment\n"
      "  wave square 0.25\n"
      "  env 10 200 0.5 300\n"
      "  filter low 3000>500 2\n"
      "  echo 250 0.4 0.3\n"
      "  notes C5 8 E5 8 R 4 G5 2\n",
      "inline.txt");
  EXPECT_DOUBLE_EQ(recipe.tempo_bpm, 90.0);
  EXPECT_DOUBLE_EQ(recipe.gain, 0.5);
  EXPECT_DOUBLE_EQ(recipe.reverb_mix, 0.2);
  EXPECT_DOUBLE_EQ(recipe.reverb_room, 0.7);
  EXPECT_FALSE(recipe.is_loop);
  ASSERT_EQ(recipe.tracks.size(), 1u);
  const SoundRecipe::Track& track = recipe.tracks[0];
  EXPECT_EQ(track.name, "lead");
  // Lines count from 1 and include comment lines.
  EXPECT_EQ(track.line, 5);
  EXPECT_EQ(track.waveform, Waveform::kSquare);
  EXPECT_DOUBLE_EQ(track.duty, 0.25);
  EXPECT_DOUBLE_EQ(track.release_ms, 300.0);
  EXPECT_EQ(track.filter, FilterKind::kLowPass);
  EXPECT_DOUBLE_EQ(track.filter_from_hz, 3000.0);
  EXPECT_DOUBLE_EQ(track.filter_to_hz, 500.0);
  EXPECT_DOUBLE_EQ(track.filter_q, 2.0);
  EXPECT_DOUBLE_EQ(track.echo_mix, 0.3);
  ASSERT_EQ(track.notes.size(), 3u);  // the rest takes time but makes no note
  // Two eighths take 0 to 1 and the quarter rest 1 to 2, so G5 starts at 2 and its half note ends
  // the track at 4.
  EXPECT_DOUBLE_EQ(track.notes[1].start_beats, 0.5);
  EXPECT_DOUBLE_EQ(track.notes[2].start_beats, 2.0);
  EXPECT_DOUBLE_EQ(track.notes[2].length_beats, 2.0);
  EXPECT_NEAR(track.notes[0].pitches_hz[0], Hz(72), 1e-9);
  EXPECT_EQ(track.notes[2].line, 10);
  EXPECT_DOUBLE_EQ(track.length_beats, 4.0);
}

TEST(SoundgenParser, ReadsEveryLengthForm) {
  struct Case {
    const char* length;
    double beats;
  };
  // A plain number n lasts 4/n beats. Each dot adds half of what was added before, so 2.. is 2 + 1
  // + 0.5, and ~ adds lengths, so 2~8 is 2 + 0.5.
  const Case cases[] = {
      {"1", 4.0}, {"4", 1.0}, {"16", 0.25}, {"4.", 1.5}, {"2..", 3.5},
      {"2~8", 2.5}, {"12", 1.0 / 3.0}, {"250ms", 0.5},  // at 120 bpm a beat is 500 ms
  };
  for (const Case& c : cases) {
    SoundRecipe recipe = RecipeParser::Parse(std::string("tempo 120\ntrack t\nnotes C4 ") + c.length + "\n", "len.txt");
    EXPECT_NEAR(recipe.tracks[0].length_beats, c.beats, 1e-12) << c.length;
  }
}

TEST(SoundgenParser, ReadsSharpsFlatsChordsGlidesAccentsAndHits) {
  SoundRecipe recipe = RecipeParser::Parse(
      "track t\n"
      "  pitch E2\n"
      "  notes C#5 4 Bb3 4 C4+E4+G4 4 A4>A5 4 D4! 4 D4? 4 x 4\n",
      "pitch.txt");
  const auto& notes = recipe.tracks[0].notes;
  ASSERT_EQ(notes.size(), 7u);
  EXPECT_NEAR(notes[0].pitches_hz[0], Hz(73), 1e-9);  // '#' inside a word is a sharp, not a comment
  EXPECT_NEAR(notes[1].pitches_hz[0], Hz(58), 1e-9);
  ASSERT_EQ(notes[2].pitches_hz.size(), 3u);
  EXPECT_NEAR(notes[2].pitches_hz[2], Hz(67), 1e-9);
  // The ratio is target over start: A5 is an octave above A4.
  EXPECT_NEAR(notes[3].glide_ratio, 2.0, 1e-12);
  EXPECT_GT(notes[4].velocity, 1.0);
  EXPECT_LT(notes[5].velocity, 1.0);
  // A hit written x takes its pitch from the track's pitch setting, here E2, note 40.
  EXPECT_NEAR(notes[6].pitches_hz[0], Hz(40), 1e-9);
}

TEST(SoundgenParser, RepeatsGroupsIncludingNestedOnesAndOnesSpanningLines) {
  SoundRecipe recipe = RecipeParser::Parse(
      "track t\n"
      "  notes [C4 8 [D4 16]x2]x3\n"
      "  notes [E4 4\n"
      "  notes F4 4]x2\n",
      "repeat.txt");
  const auto& track = recipe.tracks[0];
  // A round of the outer group has 3 notes in 0.5 + 2 x 0.25 = 1 beat, so three rounds end at beat
  // 3. The second group adds two rounds of 2 beats, with F4 at beats 4 and 6.
  ASSERT_EQ(track.notes.size(), 3u * 3u + 4u);
  EXPECT_DOUBLE_EQ(track.notes[3].start_beats, 1.0);  // second round of the outer group
  EXPECT_DOUBLE_EQ(track.notes[12].start_beats, 6.0);  // last F4
  EXPECT_DOUBLE_EQ(track.length_beats, 7.0);
}

TEST(SoundgenParser, RepeatsALoopTrackThatLastsAWholeFractionOfTheLoop) {
  SoundRecipe recipe = RecipeParser::Parse(
      "loop 8\n"
      "track melody\n"
      "  notes C4 1 D4 1\n"
      "track drum\n"
      "  wave kick\n"
      "  notes x 4 R 4\n",
      "fill.txt");
  EXPECT_TRUE(recipe.is_loop);
  // Two whole notes already fill the 8 beats, so nothing is repeated.
  EXPECT_EQ(recipe.tracks[0].notes.size(), 2u);
  // Hit and rest last 2 beats, so the pattern is played four times, with hits at 0, 2, 4 and 6.
  ASSERT_EQ(recipe.tracks[1].notes.size(), 4u);
  EXPECT_DOUBLE_EQ(recipe.tracks[1].notes[3].start_beats, 6.0);
  EXPECT_DOUBLE_EQ(recipe.tracks[1].length_beats, 8.0);
}

}  // namespace
}  // namespace pb
