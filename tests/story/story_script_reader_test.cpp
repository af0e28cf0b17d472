/*
 * Checks the way from a character and episode number to usable story data in its separate stages:
 * building the script path, splitting the text into rows of strings, and converting rows into
 * `StoryData`. Splitting keeps fields as written apart from quotes and line-break markers, and
 * leaves the judging of their number and content to the conversion. Conversion returns a variant
 * holding either the data or a `StoryRowError` that points at the row and column. Most checks are
 * tables of cases, so a new rule is usually one more entry, and one test joins reading and
 * converting on a small script.
 */
#include "story/story_script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace pb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// ---- Script path ----

struct PathCase {
  int chara;
  int episode;
  const char* path;
};

TEST(StoryScriptPath, NamesTheCharactersFolderAndTheEpisode) {
  const PathCase cases[] = {
      {1, 1, "story/guranite_story1"}, {2, 3, "story/blancmanger_story3"},
      {3, 2, "story/dresse_story2"},   {4, 12, "story/volovan_story12"},
      {5, 1, "story/san_story1"},      {6, 4, "story/oran_story4"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(StoryScriptPath(c.chara, c.episode), c.path) << c.chara;
}

// An unknown character is no error at this stage: only the folder part goes missing, while the
// underscore, the word and the episode number stay.
TEST(StoryScriptPath, LeavesTheFolderEmptyForACharacterOutsideOneToSix) {
  EXPECT_EQ(StoryScriptPath(0, 2), "story/_story2");
  EXPECT_EQ(StoryScriptPath(7, 1), "story/_story1");
  EXPECT_EQ(StoryScriptPath(-1, 3), "story/_story3");
}

// ---- Reading the table ----

struct ReadCase {
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // letters, digits or underscores, as GoogleTest requires.
  const char* name;
  std::string text;
  Rows rows;
};

// Each `ReadCase` runs as a test of its own, so one failing entry does not hide the others.
class StoryScriptReaderReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StoryScriptReaderReads, TheRowsAsWritten) {
  EXPECT_EQ(ReadStoryRows(GetParam().text), GetParam().rows);
}

// The quote cases pin a placeholder scheme. A quoted run is swapped for "matches" plus its number
// before the split at commas, and comes back only where it fills a whole field. So a"b"c stays
// "amatches0c", and the next run, in x"y", is number 1. Eleven runs in one line check that number
// 10 is not taken for number 1 followed by a 0. A run needs at least one character between its
// quotes: two quotes stay as they are, while three form a run whose inner quote is dropped too,
// leaving an empty field.
const ReadCase kReadCases[] = {
    {"CommentLinesAreSkippedWherever", "#head\n1,a\n#mid\n2,b\n#tail", {{"1", "a"}, {"2", "b"}}},
    {"LineStartingWithSpaceThenHashIsARow", " #1,a", {{" #1", "a"}}},
    {"SlashNIsALineBreakInAnyColumn", "1,名/n前,x", {{"1", "名\n前", "x"}}},
    {"YenNIsALineBreakInAnyColumn", "1,a\xC2\xA5nb", {{"1", "a\nb"}}},
    {"LineBreakMarkersWorkInsideQuotes", "1,\"a/nb,c\xC2\xA5nd\"", {{"1", "a\nb,c\nd"}}},
    {"QuotedFieldKeepsItsCommaAndLosesItsQuotes", "1,\"はい,いいえ\",x", {{"1", "はい,いいえ", "x"}}},
    {"TwoIdenticalQuotedFieldsBothComeBack", "\"a,b\",\"a,b\"", {{"a,b", "a,b"}}},
    {"FieldsAreNotTrimmedAndEmptyOnesStay", " 1 ,,x ,", {{" 1 ", "", "x ", ""}}},
    {"UnpairedQuoteIsAnOrdinaryCharacter", "1,say \"hi,x", {{"1", "say \"hi", "x"}}},
    {"EmptyQuotedFieldIsNotARun", "1,\"\",x", {{"1", "\"\"", "x"}}},
    {"RunMayHoldOnlyAQuote", "\"\"\",x", {{"", "x"}}},
    {"QuotedPartOfAFieldKeepsItsPlaceholder", "1,a\"b\"c,x\"y\"", {{"1", "amatches0c", "xmatches1"}}},
    {"PlaceholderNumbersAboveNineAreNotConfused",
     "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"",
     {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}},
    {"LinesEndAtLfCrAndCrLf", "a\rb\r\nc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
    {"FinalTerminatorAddsNoRow", "a\r\n", {{"a"}}},
    {"EmptyLineIsARowOfOneEmptyField", "a\n\nb", {{"a"}, {""}, {"b"}}},
    {"EmptyTextHasNoRows", "", {}},
    {"ByteOrderMarkDoesNotHideAComment", "\xEF\xBB\xBF#head\n1", {{"1"}}},
};

// Takes each test's name from the case itself, so a failure shows the broken rule instead of an
// index.
INSTANTIATE_TEST_SUITE_P(StoryScriptReader, StoryScriptReaderReads, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Row conversion ----

// A row of `count` fields "c0", "c1", ... with numeric id and story id.
std::vector<std::string> NumberedRow(int count, std::string command = "chara") {
  std::vector<std::string> row;
  for (int i = 0; i < count; ++i) row.push_back("c" + std::to_string(i));
  // The id and story id must parse as whole numbers, so "c0" and "c1" would make the row unusable.
  // The size checks let the helper build rows too short to hold these columns.
  if (count > 0) row[0] = "7";
  if (count > 1) row[1] = "2";
  // With the default "chara", column 3 may stay the text "c3". With "jump" or "selection" it has
  // to be a number, so tests of valid rows with those commands must replace it.
  if (count > 2) row[2] = std::move(command);
  return row;
}

TEST(StoryDataFromRow, FillsEveryFieldFromItsColumnAndIgnoresColumnsAfterTheSixteenth) {
  const auto result = StoryDataFromRow(NumberedRow(20), 1);
  // The message is read only when the assertion fails, and then the variant does hold the error,
  // so this `std::get` does not throw.
  ASSERT_TRUE(std::holds_alternative<StoryData>(result)) << std::get<StoryRowError>(result).message;
  const StoryData& data = std::get<StoryData>(result);
  EXPECT_EQ(data.id, 7);
  EXPECT_EQ(data.story_id, 2);
  EXPECT_EQ(data.command, "chara");
  const std::vector<std::string> texts = {data.arg0,    data.arg1,    data.arg2,    data.arg3,
                                          data.text_ch, data.text_en, data.text_ko, data.name_ch,
                                          data.name_en, data.name_ko};
  // The list above follows the column order, so entry 0 (`arg0`) comes from column 3 and entry 9
  // (`name_ko`) from column 12.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], "c" + std::to_string(i + 3));
  // These two do not follow their numbers: `arg5` comes from column 13 and `arg4` from column 15.
  // Putting them in numeric order would swap their contents in existing scripts.
  EXPECT_EQ(data.arg5, "c13");  // filled crosswise
  EXPECT_EQ(data.arg4, "c15");
}

TEST(StoryDataFromRow, AcceptsNegativeIdsAndNumericTargets) {
  std::vector<std::string> row = NumberedRow(16, "jump");
  row[0] = "-3";
  // The target of a jump is checked to be a number but stored as text, so `arg0` is the string
  // "12".
  row[3] = "12";
  const auto result = StoryDataFromRow(row, 1);
  ASSERT_TRUE(std::holds_alternative<StoryData>(result));
  EXPECT_EQ(std::get<StoryData>(result).id, -3);
  EXPECT_EQ(std::get<StoryData>(result).arg0, "12");
}

TEST(StoryDataFromRow, LeavesArg0OfOtherCommandsAsText) {
  // The same "c3" that a jump would refuse is accepted for "bg", because the number check depends
  // on the command.
  EXPECT_TRUE(std::holds_alternative<StoryData>(StoryDataFromRow(NumberedRow(16, "bg"), 1)));
}

struct InvalidRowCase {
  const char* what;
  std::vector<std::string> row;
  // Counted from 0, unlike the row. For a row that is too short it is the first missing column,
  // which equals the number of fields: 15 fields give 15.
  int column;
};

// Takes the row by value and returns the changed copy, so the caller's row stays intact. `column`
// must already exist in the row, since the index is not checked.
std::vector<std::string> With(std::vector<std::string> row, std::size_t column, std::string value) {
  row[column] = std::move(value);
  return row;
}

TEST(StoryDataFromRow, ReportsTheRowAndColumnOfAnUnusableRow) {
  // The id 2147483648 is one more than the largest 32-bit signed integer. The id " 7" fails
  // because fields are not trimmed while reading and the number check does not accept the space
  // either.
  const InvalidRowCase cases[] = {
      {"fifteen fields", NumberedRow(15), 15},
      {"one empty field", {""}, 1},
      {"word as id", With(NumberedRow(16), 0, "x"), 0},
      {"empty id", With(NumberedRow(16), 0, ""), 0},
      {"id with a space", With(NumberedRow(16), 0, " 7"), 0},
      {"id beyond 32 bits", With(NumberedRow(16), 0, "2147483648"), 0},
      {"fraction as story id", With(NumberedRow(16), 1, "1.5"), 1},
      {"word as jump target", With(NumberedRow(16, "jump"), 3, "abc"), 3},
      {"empty selection target", With(NumberedRow(16, "selection"), 3, ""), 3},
  };
  for (const InvalidRowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = StoryDataFromRow(c.row, 4);
    ASSERT_TRUE(std::holds_alternative<StoryRowError>(result));
    const StoryRowError& error = std::get<StoryRowError>(result);
    // The row number passed in is reported unchanged, both as a field and inside the message.
    EXPECT_EQ(error.row, 4);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.message.find("row 4"), std::string::npos) << error.message;
  }
}

TEST(StoryDataFromRows, ConvertsAReadScriptInFileOrder) {
  const std::string text =
      "# id,story,command,...\n"
      "1,1,bg,room,,,,,,,,,,,,\r\n"                              // 16 fields
      "2,1,chara,,ぐ,\"こんにちは,/n元気?\",,,,,,,,・item3,,face\n";  // 16 fields
  // The heading line is skipped, so two rows remain even though one ends in CR LF and the other in
  // LF. In the second row the quotes protect the ASCII comma and /n turns into a line break. Eight
  // commas then lead from column 5 to column 13, which is `arg5`, and two more to column 15, which
  // is `arg4`.
  const auto result = StoryDataFromRows(ReadStoryRows(text));
  ASSERT_TRUE(std::holds_alternative<std::vector<StoryData>>(result))
      << std::get<StoryRowError>(result).message;
  const auto& script = std::get<std::vector<StoryData>>(result);
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].command, "bg");
  EXPECT_EQ(script[0].arg0, "room");
  EXPECT_EQ(script[1].arg2, "こんにちは,\n元気?");
  EXPECT_EQ(script[1].arg5, "・item3");
  EXPECT_EQ(script[1].arg4, "face");
}

TEST(StoryDataFromRows, ReportsTheFirstUnusableRowByItsPosition) {
  // Rows count from 1, so the row of three fields is row 2 and its first missing column is 3. The
  // bad id in the third row goes unreported because the first error wins.
  const auto result = StoryDataFromRows({NumberedRow(16), NumberedRow(3), With(NumberedRow(16), 0, "x")});
  ASSERT_TRUE(std::holds_alternative<StoryRowError>(result));
  EXPECT_EQ(std::get<StoryRowError>(result).row, 2);
  EXPECT_EQ(std::get<StoryRowError>(result).column, 3);
}

TEST(StoryDataFromRows, RejectsAScriptWithoutRows) {
  // An empty table gives an error with a message, not an empty script.
  const auto result = StoryDataFromRows({});
  ASSERT_TRUE(std::holds_alternative<StoryRowError>(result));
  EXPECT_FALSE(std::get<StoryRowError>(result).message.empty());
}

}  // namespace
}  // namespace pb
