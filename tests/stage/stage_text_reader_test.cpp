/*
 * Feeds small texts to ReadStageTextRows and compares the complete result, rows and fields alike,
 * with the expected rows. A single parameterised test body does the comparison, and the entries of
 * kCases supply the data, so a new reading rule needs just a new entry there. The entries cover
 * comment lines, quoting, the yen-n line break, line endings and a leading byte order mark.
 */
#include "stage/stage_text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct StageTextCase {
  // Becomes the last part of the test's name, so it has to be unique in kCases and made of letters
  // and digits.
  const char* name;
  std::string text;
  Rows rows;
};

class StageTextReaderReads : public ::testing::TestWithParam<StageTextCase> {};

TEST_P(StageTextReaderReads, TheRowsAsWritten) {
  EXPECT_EQ(ReadStageTextRows(GetParam().text), GetParam().rows);
}

// Quoted parts are numbered across the line and swapped for "matches<number>"; a field made of one
// such placeholder gets its text back, while a mixed field keeps it: a"b"c,x"y"z"w"v gives
// amatches0c and xmatches1zmatches2v. In the yen cases the literal is split before the 5 because a
// hex escape takes in all hex digits that follow it, so \xA55 would be one number too big for a
// char.
const StageTextCase kCases[] = {
    {"CommentLineIsSkipped", "#j,t,e\nA,B,C", {{"A", "B", "C"}}},
    {"LineStartingWithSpaceThenHashIsARow", " #j,t,e", {{" #j", "t", "e"}}},
    {"ThreePlainFieldsAreKeptUntrimmed", "あ, B ,C", {{"あ", " B ", "C"}}},
    {"QuotedFieldKeepsItsCommaAndLosesItsQuotes", "\"あ,い\",B,C", {{"あ,い", "B", "C"}}},
    {"YenNInAPlainFieldIsALineBreak", "あ\xC2\xA5nい,B,C", {{"あ\nい", "B", "C"}}},
    {"YenNInAQuotedFieldIsALineBreak", "\"あ,\xC2\xA5nい\",B,C", {{"あ,\nい", "B", "C"}}},
    {"YenWithoutNStaysText", "\xC2\xA5" "5,B,C", {{"\xC2\xA5" "5", "B", "C"}}},
    {"TwoIdenticalQuotedFieldsBothComeBack", "\"a,b\",\"a,b\",C", {{"a,b", "a,b", "C"}}},
    {"QuotedPartJoinedToTextShowsItsPlaceholder", "a\"b\"c,x\"y\"z\"w\"v,C",
     {{"amatches0c", "xmatches1zmatches2v", "C"}}},
    {"FourthAndFifthFieldsStayInTheRow", "A,B,C,D,E", {{"A", "B", "C", "D", "E"}}},
    {"EmptyFieldsStay", ",,", {{"", "", ""}}},
    {"DoubledQuotesInsideAQuotedFieldAreDropped", "\"say \"\"hi\"\" now\",B,C",
     {{"say hi now", "B", "C"}}},
    {"DoubledQuotesClosingAQuotedFieldAreDropped", "\"say \"\"hi\"\"\",B,C", {{"say hi", "B", "C"}}},
    {"DoubledQuotesJoinedToTextAreRestoredInPlace", "a\"\"b\"\"c,B,C", {{"abc", "B", "C"}}},
    {"DoubledQuotesProtectACommaOnTheirOwn", "\"\"a,b\"\",B,C", {{"a,b", "B", "C"}}},
    {"UnpairedQuoteStaysVisible", "a\"b,B,C", {{"a\"b", "B", "C"}}},
    {"EmptyQuotedFieldKeepsItsQuotes", "A,\"\",C", {{"A", "\"\"", "C"}}},
    {"TwoEmptyQuotedFieldsFormOneDoubledRun", "A,\"\",\"\",C", {{"A", ",", "C"}}},
    {"PlaceholderNumbersAboveNineAreNotConfused",
     "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\"",
     {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}}},
    {"LinesEndAtLfCrAndCrLf", "a\rb\r\nc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
    {"FinalLineNeedsNoTerminator", "A,B,C\nD,E,F", {{"A", "B", "C"}, {"D", "E", "F"}}},
    {"FinalTerminatorAddsNoRow", "A,B,C\r\n", {{"A", "B", "C"}}},
    {"EmptyLineIsARowOfOneEmptyField", "A,B,C\n\nD,E,F", {{"A", "B", "C"}, {""}, {"D", "E", "F"}}},
    {"EmptyTextHasNoRows", "", {}},
    {"ByteOrderMarkDoesNotHideAComment", "\xEF\xBB\xBF#j,t,e\nA,B,C", {{"A", "B", "C"}}},
};

INSTANTIATE_TEST_SUITE_P(StageTextReader, StageTextReaderReads, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pb
