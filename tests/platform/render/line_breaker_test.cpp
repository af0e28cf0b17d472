/*
 * Runs BreakLines over a table of texts and limits, then over two special width functions. The
 * breaker knows nothing of fonts: it asks the function passed in how wide a run is, so simple
 * counting makes each expected break computable by hand. The table uses one unit per code point,
 * and the later tests use unequal letters and raw bytes.
 */
#include "platform/render/line_breaker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pb {
namespace {

using Lines = std::vector<std::string>;

// Every code point is one unit wide.
float CodePointWidth(std::string_view run) {
  float width = 0;
  for (const char c : run) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them counts the three bytes of
    // "あ" as one unit.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 1;
  }
  return width;
}

struct BreakCase {
  const char* name;
  std::string text;
  float max_width;
  Lines lines;
};

class LineBreakerBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakerBreaks, IntoTheExpectedLines) {
  EXPECT_EQ(BreakLines(GetParam().text, GetParam().max_width, CodePointWidth), GetParam().lines);
}

// Where a mark may not start a line, the character before it moves down too. In the mixed case at
// width 5, "dayで" takes 4 and "す" would still fit, but "。" would then start the next line, so "す。"
// wraps together.
const BreakCase kCases[] = {
    {"TextThatFitsStaysOneLine", "あいう", 3, {"あいう"}},
    {"JapaneseWrapsBetweenAnyCharacters", "あいうえおかき", 3, {"あいう", "えおか", "き"}},
    {"FullStopNeverStartsALine", "あいうえお。", 5, {"あいうえ", "お。"}},
    {"ClosingBracketNeverStartsALine", "「あいう」", 4, {"「あい", "う」"}},
    {"ClosingRunStaysWithItsWord", "あいう。」", 4, {"あい", "う。」"}},
    {"OpeningBracketNeverEndsALine", "あいう「えお」", 4, {"あいう", "「えお」"}},
    {"SmallKanaNeverStartsALine", "あいうっか", 3, {"あい", "うっか"}},
    {"ProlongedSoundMarkNeverStartsALine", "カレーライス", 2, {"カ", "レー", "ライ", "ス"}},
    {"AsciiClosingPunctuationAfterKanaNeverStartsALine", "あいうえ!", 4, {"あいう", "え!"}},
    {"AsciiOpeningBracketAfterKanaNeverEndsALine", "あいう(えお)", 4, {"あいう", "(えお)"}},
    {"EnglishBreaksAtSpaces", "the quick brown fox", 10, {"the quick", "brown fox"}},
    {"SpacesAtAWrapAreDropped", "aaa   bbb", 4, {"aaa", "bbb"}},
    {"SpacesElsewhereAreKept", "  a  b  ", 20, {"  a  b  "}},
    {"WordAfterOpeningBracketMovesWithIt", "ab (cd", 4, {"ab", "(cd"}},
    {"TooLongWordIsSplitOnlyAsALastResort", "a abcdefgh b", 3, {"a", "abc", "def", "gh", "b"}},
    {"CharacterWiderThanTheLineGetsItsOwnLine", "あいう", 0.5f, {"あ", "い", "う"}},
    {"MixedLineBreaksAroundLatinWordsAndKeepsKinsoku", "今日はgood dayです。", 5,
     {"今日は", "good", "dayで", "す。"}},
    {"LineFeedAlwaysBreaks", "ab\ncd", 10, {"ab", "cd"}},
    {"LineFeedsKeepEmptyLines", "a\n\nb\n", 10, {"a", "", "b", ""}},
    {"CarriageReturnBeforeALineFeedIsDropped", "a\r\nb", 10, {"a", "b"}},
    {"WrappedParagraphsStaySeparate", "あいうえ\nかき", 3, {"あいう", "え", "かき"}},
    {"EmptyTextHasNoLines", "", 10, {}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(LineBreaker, LineBreakerBreaks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineBreaker, MeasuresWholeRunsWithTheGivenFunction) {
  // 'i' and the space are half as wide as other letters.
  const auto narrow_i = [](std::string_view run) {
    float width = 0;
    for (const char c : run) width += (c == 'i' || c == ' ') ? 0.5f : 1.0f;
    return width;
  };
  // The run measures 4 * 0.5 + 0.5 + 2 * 0.5 = 3.5, so a line exactly as wide as the limit still
  // fits; at 3.0 it wraps.
  EXPECT_EQ(BreakLines("iiii ii", 3.5f, narrow_i), (Lines{"iiii ii"}));
  EXPECT_EQ(BreakLines("iiii ii", 3.0f, narrow_i), (Lines{"iiii", "ii"}));
  EXPECT_EQ(BreakLines("mm ii", 2.0f, narrow_i), (Lines{"mm", "ii"}));
}

TEST(LineBreaker, KeepsInvalidUtf8BytesAsSingleCharactersAndValidOnesWhole) {
  const auto byte_width = [](std::string_view run) { return static_cast<float>(run.size()); };
  // Stray bytes, a lead byte followed by a non-continuation, "あ", then a truncated lead byte.
  const std::string text = "a\xFF\xFE\xE3\x81\xC3\xE3\x81\x82\xE3";
  // "あ" measures 3 here and exceeds the limit, yet stays whole, while the cut-off pair E3 81
  // before C3 splits into single bytes.
  EXPECT_EQ(BreakLines(text, 1.0f, byte_width),
            (Lines{"a", "\xFF", "\xFE", "\xE3", "\x81", "\xC3", "\xE3\x81\x82", "\xE3"}));
  EXPECT_EQ(BreakLines(text, 2.0f, byte_width),
            (Lines{"a\xFF", "\xFE\xE3", "\x81\xC3", "\xE3\x81\x82", "\xE3"}));
  EXPECT_EQ(BreakLines(text, 100.0f, byte_width), (Lines{text}));
}

}  // namespace
}  // namespace pb
