/*
 * Feeds faulty recipes to RecipeParser and checks the RecipeError that comes back: its source, its
 * line, its detail and the way what() begins. The recipes stand in a table whose rows each run as
 * a test case of their own, named after the row. A last test covers a recipe file that cannot be
 * opened.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "soundgen/recipe_error.h"
#include "soundgen/recipe_parser.h"

namespace pb {
namespace {

struct BadRecipe {
  // Also becomes the case's name, so it must stay unique once its other characters are turned into
  // underscores.
  const char* what;
  const char* text;
  // Counted from 1; 0 marks a fault of the recipe as a whole, which has no line to point at.
  int line;
  // Only a part of the detail, so the rest of the wording may change freely.
  const char* detail_part;
};

// The line is where the mistake lies, not where it comes to light: a track without notes is
// reported at its own track line. Some rows depend on sums. C4 1 D4 4 lasts 4 + 1 = 5 beats in a
// 4-beat loop; 2. lasts 3 beats, which does not divide 8; sixteen tied whole notes are 64 beats,
// or 64 s at tempo 60. The nested groups make 64 x 64 x 64 = 262144 notes, which would also last
// over 60 s, so the count has to be reported ahead of the length.
const BadRecipe kBadRecipes[] = {
    {"unknown keyword", "track t\n  wav sine\n  notes C4 4\n", 2, "unknown word 'wav'"},
    {"unknown waveform", "track t\n  wave sqare\n  notes C4 4\n", 2, "unknown waveform 'sqare'"},
    {"unknown note", "track t\n  notes C4 4 H4 4\n", 2, "unknown note 'H4'"},
    {"octave out of range", "track t\n  notes C9 4\n", 2, "unknown note 'C9'"},
    {"note without length", "track t\n  notes C4 4 E4\n", 2, "'E4' has no length"},
    {"length where a note belongs", "track t\n  notes 4 C4\n", 2, "'4' is a length where a note was expected"},
    {"bad length", "track t\n  notes C4 5x\n", 2, "'5x' is not a length"},
    {"zero length division", "track t\n  notes C4 0\n", 2, "'0' is not a length"},
    {"bad glide target", "track t\n  notes C4>Q4 4\n", 2, "unknown glide target 'Q4'"},
    {"number expected", "tempo fast\ntrack t\n  notes C4 4\n", 1, "the tempo must be a number, not 'fast'"},
    {"value out of range", "track t\n  env 5 100 1.5 100\n  notes C4 4\n", 2, "the sustain level must lie between 0 and 1"},
    {"too few values", "track t\n  env 5 100\n  notes C4 4\n", 2, "'env' takes four values"},
    {"duty on a sine", "track t\n  wave sine 0.3\n  notes C4 4\n", 2, "only 'square' takes a duty value"},
    {"header inside a track", "track t\n  tempo 100\n  notes C4 4\n", 2, "'tempo' belongs to the header"},
    {"setting before any track", "wave sine\ntrack t\n  notes C4 4\n", 1, "write 'track NAME' first"},
    {"notes before any track", "notes C4 4\n", 1, "'notes' belong to a track"},
    {"setting given twice", "track t\n  volume 0.5\n  volume 0.6\n  notes C4 4\n", 3, "already set at line 2"},
    {"duplicate track name", "track a\n  notes C4 4\ntrack a\n  notes C4 4\n", 3, "already starts at line 1"},
    {"track without notes", "track a\n  wave sine\ntrack b\n  notes C4 4\n", 1, "track 'a' has no notes"},
    {"unclosed group", "track t\n  notes C4 4\n  notes [D4 4 E4 4\n", 3, "'[' is never closed"},
    {"group closed twice", "track t\n  notes [C4 4]x2 D4 4]x2\n", 2, "never opened"},
    {"group without count", "track t\n  notes [C4 4]\n", 2, "needs a repeat count"},
    {"fractional loop", "loop 7.5\ntrack t\n  notes C4 4\n", 1, "whole number of beats"},
    {"loop track too long", "loop 4\ntrack t\n  notes C4 1 D4 4\n", 2, "lasts 5 beats, longer than the 4-beat loop"},
    {"loop track not a fraction", "loop 8\ntrack t\n  notes C4 2.\n", 2, "must last the whole loop or a whole fraction"},
    {"sound too long", "tempo 60\ntrack t\n  notes C4 1~1~1~1~1~1~1~1~1~1~1~1~1~1~1~1\n", 2, "the longest allowed is 60 s"},
    {"too many notes", "tempo 1200\ntrack t\n  notes [[[C4 64]x64]x64]x64\n", 3, "the most allowed is 10000"},
    {"no track at all", "tempo 100\n", 0, "no track"},
    {"unknown vowel", "track t\n  wave voice\n  vowel a>y\n  notes C4 4\n", 3, "unknown vowel in 'a>y'"},
    {"unknown filter kind", "track t\n  filter notch 300\n  notes C4 4\n", 2, "unknown filter kind 'notch'"},
};

class SoundgenErrors : public testing::TestWithParam<BadRecipe> {};

TEST_P(SoundgenErrors, NameTheFileTheLineAndTheMistake) {
  const BadRecipe& bad = GetParam();
  try {
    // The text is parsed from memory; the second argument is only the name that errors should
    // carry.
    RecipeParser::Parse(bad.text, "se/42.txt");
    FAIL() << bad.what << ": parsed without an error";
  } catch (const RecipeError& error) {
    EXPECT_EQ(error.source(), "se/42.txt");
    EXPECT_EQ(error.line(), bad.line) << error.what();
    EXPECT_NE(error.detail().find(bad.detail_part), std::string::npos) << error.what();
    // The place reads "se/42.txt:2: " with a line and "se/42.txt: " without one.
    std::string place = bad.line > 0 ? "se/42.txt:" + std::to_string(bad.line) + ": " : "se/42.txt: ";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(error.what()).rfind(place, 0), 0u) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Soundgen, SoundgenErrors, testing::ValuesIn(kBadRecipes),
                         [](const testing::TestParamInfo<BadRecipe>& info) {
                           // GoogleTest allows only letters, digits and underscores in a case
                           // name, so "unknown keyword" becomes "unknown_keyword".
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(SoundgenErrorsFile, AMissingRecipeFileIsNamed) {
  try {
    RecipeParser::ParseFile("/nonexistent/folder/07.txt");
    FAIL() << "a missing file parsed";
  } catch (const RecipeError& error) {
    EXPECT_EQ(error.source(), "/nonexistent/folder/07.txt");
    EXPECT_NE(std::string(error.what()).find("cannot open"), std::string::npos);
  }
}

}  // namespace
}  // namespace pb
