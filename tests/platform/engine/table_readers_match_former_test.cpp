// The linear stage-table and story readers give exactly the rows of the former rescanning readers
// (tests/support/former_table_readers.*) on every line that does not itself name the readers'
// placeholders; on the lines that do, each text comes back from its own place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/table_text.h"
#include "stage/stage_text_reader.h"
#include "story/story_script_reader.h"
#include "support/former_table_readers.h"

namespace pb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const char* const kOddLines[] = {
    // An earlier run takes a later run's place, or part of it.
    "\"b\",\"\"b\"",
    "\"b\"b\"b\",x",
    "\"x\",\"y\",\"x\"",
    "\"a\"a\"a\"",
    "\"ab\" \"b\",\"b\"",
    "\"a\"b\"c\"d\",\"b\",\"c\"",
    // Runs of quotes alone.
    "\"\"\"", "\"\"\"\"", "\"\"\"\"\"", "\"\"\"\"\"\"", "\"\"\"\"\"\"\"", "\"\",\"\"", "\"\"\",\"\"\"",
    "\"\"\"a\"\"\"", "\"a\"\"b\"", "\"\"a\"\"a\"\"a\"\"", "\"\"x\"\"y\"\"", ",\"\"\"\",\"\"\"\",",
    // Doubled quotes inside and outside quoted fields.
    "\"say \"\"hi\"\" now\",\"say \"\"hi\"\" now\",C",
    "\"a\"\"x\"\"b\",\"a\"\"y\"\"b\",\"a\"\"x\"\"b\"",
    "\"\"hi\"\",x\"\"hi\"\"y,\"\"hi\"\"",
    "\"\"a,b\"\",\"\"a,b\"\",\"a,b\"",
    "q\"\"a\"b\"\"r,\"\"a\"b\"\"",
    "\"x\"\"\",\"\"\"y\",\"x\"\"\"",
    // Joined to other text, and more than ten runs.
    "a\"b\"c,a\"b\"c,\"b\"",
    "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\",\"1\",\"10\"",
    // A whole field of a quoted run and digits reads as the placeholder they spell together.
    "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"a,b\",\"11\",\"1\"0,\"1\"1,\"0\"1,\"1\"00,x\"1\"0",
    "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"\"\"a\"\"b\",\"1\"0",
    "\"\"0\"\",\"\"1\"\",\"\"2\"\",\"\"3\"\",\"\"4\"\",\"\"5\"\",\"\"6\"\",\"\"7\"\",\"\"8\"\",\"\"9\"\",\"\"10\"\",\"\"1\"\"",
    // Line-break markers and text beyond ASCII.
    "\"あ,\xC2\xA5nい\",\"あ,\xC2\xA5nい\",\xC2\xA5n\"\"う\"\"",
    "\"a/nb\",\"a\nb\",a/n\"c\"",
    "mat,ches,\"mat\"\"ches\",matches",
};

TEST(LinearReaders, ReadOddLinesAsTheFormerReadersDid) {
  for (const char* line : kOddLines) {
    ASSERT_FALSE(former::StageLineNamesPlaceholders(line)) << line;
    EXPECT_EQ(ReadStageTextRows(line), former::ReadStageTextRows(line)) << line;
    EXPECT_EQ(ReadStoryRows(line), former::ReadStoryRows(line)) << line;
  }
}

TEST(LinearReaders, ReadEveryTableAndScriptOfTheGameAsTheFormerReadersDid) {
  int files = 0;
  for (const char* folder : {"text", "story"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PB_SOURCE_DIR) / "content" / folder)) {
      if (entry.path().extension() != ".csv") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(ReadStageTextRows(text), former::ReadStageTextRows(text)) << entry.path();
      EXPECT_EQ(ReadStoryRows(text), former::ReadStoryRows(text)) << entry.path();
      ++files;
    }
  }
  EXPECT_GT(files, 40);
}

// Lines of pieces that quotes, commas and the placeholders' letters are made of. Long ones hold
// more than ten runs, so that placeholder numbers reach two digits next to digits of the text.
std::string RandomLine(std::mt19937& random, bool is_long) {
  static const std::vector<std::string> kPieces = {
      "\"", "\"", "\"", "\"\"", ",", ",", "a", "b", "ab", " ", "\xC2\xA5n", "/n", "\xC2\xA5",
      "mat", "ches", "matches", "0", "1", "12", "\n", "#"};
  static const std::vector<std::string> kLongPieces = {"\"", "\"", "\"\"", ",", ",", "a", "b", "0", "1", "12"};
  const std::vector<std::string>& pieces = is_long ? kLongPieces : kPieces;
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, is_long ? 120 : 40);
  std::string line;
  for (int n = length(random); n > 0; --n) line += pieces[piece(random)];
  return line;
}

TEST(LinearReaders, ReadRandomTablesAsTheFormerReadersDid) {
  std::mt19937 random(1729);
  int stage_compared = 0;
  int story_compared = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text = RandomLine(random, trial % 3 == 0);
    if (trial % 4 == 0) text += "\r\n" + RandomLine(random, false);
    const std::vector<std::string_view> lines = SplitTableLines(text);
    const auto none_of_lines = [&](bool (*names_placeholders)(std::string_view)) {
      for (const std::string_view line : lines) {
        if (names_placeholders(line)) return false;
      }
      return true;
    };
    if (none_of_lines(former::StageLineNamesPlaceholders)) {
      ++stage_compared;
      EXPECT_EQ(ReadStageTextRows(text), former::ReadStageTextRows(text)) << text;
    } else {
      ReadStageTextRows(text);
    }
    if (none_of_lines(former::StoryLineNamesPlaceholders)) {
      ++story_compared;
      EXPECT_EQ(ReadStoryRows(text), former::ReadStoryRows(text)) << text;
    }
  }
  // The pieces include the placeholders' letters; most lines must still be compared.
  EXPECT_GT(stage_compared, 10000);
  EXPECT_GT(story_compared, 10000);
}

// Lines whose own text spells the readers' placeholders: the former readers matched that text
// against their placeholders, restoring or expanding text that was never quoted there.
struct PlaceholderCase {
  const char* name;
  std::string line;
  std::vector<std::string> row;
};

class StageReaderOnPlaceholderText : public ::testing::TestWithParam<PlaceholderCase> {};
class StoryReaderOnPlaceholderText : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(StageReaderOnPlaceholderText, GivesEachTextBackFromItsOwnPlace) {
  EXPECT_EQ(ReadStageTextRows(GetParam().line), Rows{GetParam().row});
}

TEST_P(StoryReaderOnPlaceholderText, GivesEachTextBackFromItsOwnPlace) {
  EXPECT_EQ(ReadStoryRows(GetParam().line), Rows{GetParam().row});
}

std::string Stand(int i) { return "mat" + std::to_string(i) + "ches"; }

// Doubled runs each naming the next one's placeholder twice: the former stage reader doubled the
// first field once per run (2^39 bytes here).
std::string DoubledRunsNamingTheNextTwice() {
  std::string line;
  for (int i = 1; i < 40; ++i) line += "\"\"" + Stand(i) + Stand(i) + "\"\",";
  return line + "\"\"end\"\"";
}

std::vector<std::string> TheirTextsAsWritten() {
  std::vector<std::string> row;
  for (int i = 1; i < 40; ++i) row.push_back(Stand(i) + Stand(i));
  row.push_back("end");
  return row;
}

const PlaceholderCase kStageCases[] = {
    // The former reader gave "x" for the unquoted matches0 too.
    {"UnquotedPlaceholderTextStaysText", "\"x\",matches0", {"x", "matches0"}},
    // The former reader gave "2": the "1" restored between mat and ches made mat1ches.
    {"RestoredTextIsNotReadAgain", "mat\"\"1\"\"ches,\"\"2\"\"", {"mat1ches", "2"}},
    // The former reader let the first run's placeholder complete the second run's text elsewhere
    // and gave "matches0a" for the last field.
    {"AQuotedRunNeverMatchesAPlaceholder", "\"x\",\"matches0a\",\"\"x\"a\"",
     {"x", "matches0a", "\"matches0a\""}},
    {"DoubledRunsNamingOthersDoNotMultiply", DoubledRunsNamingTheNextTwice(), TheirTextsAsWritten()},
};

const PlaceholderCase kStoryCases[] = {
    {"UnquotedPlaceholderTextStaysText", "\"x\",matches0", {"x", "matches0"}},
    {"AQuotedRunNeverMatchesAPlaceholder", "\"x\",\"matches0a\",\"\"x\"a\"",
     {"x", "matches0a", "\"matches0a\""}},
};

INSTANTIATE_TEST_SUITE_P(LinearReaders, StageReaderOnPlaceholderText, ::testing::ValuesIn(kStageCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(LinearReaders, StoryReaderOnPlaceholderText, ::testing::ValuesIn(kStoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pb
