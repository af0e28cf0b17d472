// The player's options in the story player: typing a line out, advancing by itself, and skipping
// only lines already read, remembered across restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/text.h"
#include "services/data_manager.h"
#include "services/game_save.h"
#include "services/options_manager.h"
#include "story/story_auto_advance.h"
#include "story/story_controller.h"
#include "story/story_read_lines.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

// Script rows: "chara" lines with the same text in every language, and a choice block.
std::string Script(const std::vector<std::string>& rows) {
  // The script opens with a comment line, which the reader skips, so the first element of `rows`
  // is the first row the player sees.
  std::string out = "# test script\n";
  for (const std::string& r : rows) out += r + "\n";
  return out;
}
// Builds exactly 16 fields, the fewest a row may have. The text goes into column 5 and again into
// the language columns 7 and 8, and the seven closing commas give the empty columns 9 to 15. The
// text must hold no ASCII comma, which would shift the later columns.
std::string Line(int id, const std::string& text) {
  return std::to_string(id) + ",1,chara,,," + text + ",," + text + "," + text + ",,,,,,,";
}
// Column 3 carries the id of the line the choice leads to and must be a whole number, or the row
// is rejected. The row has 16 fields, like those of `Line`.
std::string Choice(int id, int target) {
  return std::to_string(id) + ",1,selection," + std::to_string(target) + ",,選ぶ,,選,pick,,,,,,,";
}

// Runs the real Story scene on a script written by each test. Options go into `save_` before
// `Play`, so that they are already there when the scene loads.
class StoryOptionsTest : public EngineFixture {
 protected:
  StoryOptionsTest() {
    CopyRealContent("prefabs/services.json");
    CopyRealContent("scenes/Story.json");
    WriteContent("scenes/StorySelect.json", R"({"objects": []})");
    // `Start` loads the scene straight away, so the character and episode have to be in the game
    // state by then.
    ChooseEpisode();
  }
  // What the story select hands over: character 1, episode 1.
  void ChooseEpisode() {
    GameState::Of(*engine_).story_select_chara = 1;
    GameState::Of(*engine_).now_story = 1;
  }
  void Play(const std::vector<std::string>& rows) {
    // The file name has to match the hand-over in `ChooseEpisode`: character 1, episode 1 gives
    // "story/guranite_story1".
    WriteContent("story/guranite_story1.csv", Script(rows));
    Start();
  }
  // A new program run on the same save.
  void Restart() {
    // The new engine does not carry over the chosen episode, hence the second `ChooseEpisode`
    // before the scene loads. The script file and the save stay as they were.
    MakeEngine();
    ChooseEpisode();
    Start();
  }
  void Start() {
    LoadScene("Story");
    // After this frame the first line is on screen, which the tests rely on.
    RunFrames(1);
  }
  // Looked up anew on each call, so it also finds the right object after `Restart` has built
  // another engine.
  Text& Message() { return *Find("Canvas/MessagePanel/Text").GetComponent<Text>(); }
  StoryController& Player() { return *Find("Canvas/Controller").GetComponent<StoryController>(); }
  // Frames until the line on screen goes on by itself (at most `limit`).
  int FramesUntilAutoAdvance(int limit) {
    // The trace keeps earlier advances, so only an entry beyond this count marks a new one. The
    // result is the number of the frame in which it appeared, or -1 if `limit` frames pass without
    // one.
    const size_t before = TraceOf("auto_advance").size();
    for (int n = 1; n <= limit; ++n) {
      RunFrames(1);
      if (TraceOf("auto_advance").size() > before) return n;
    }
    return -1;
  }
};

TEST_F(StoryOptionsTest, TheFirstTapShowsATypedLineWholeAndTheSecondGoesOn) {
  save_.SaveInt(save_keys::kOptionMessageSpeed, 2);
  Play({Line(1, "ゆっくり文字が出てくる長い一行です"), Line(2, "次の行")});
  // The line has 17 characters, so fewer than 17 visible means typing is still under way.
  EXPECT_LT(Message().Style().visible_chars, 17);
  EXPECT_TRUE(Find("Canvas/Catcher").IsActiveInHierarchy());

  Tap("Canvas/TapArea");  // lands on the catcher over the tap area
  EXPECT_EQ(Message().text, "ゆっくり文字が出てくる長い一行です");
  // A typed line that is complete has its own length as the visible count, here 17, whereas
  // instant text has -1.
  EXPECT_EQ(Message().Style().visible_chars, 17);
  EXPECT_FALSE(Find("Canvas/Catcher").IsActiveInHierarchy());

  Tap("Canvas/TapArea");
  EXPECT_EQ(Message().text, "次の行");
  EXPECT_EQ(Message().Style().visible_chars, 0);  // the new line starts typing from its first letter
}

TEST_F(StoryOptionsTest, ALineAlreadyShownWholeShowsWholeAgainInTheLog) {
  save_.SaveInt(save_keys::kOptionMessageSpeed, 1);
  Play({Line(1, "最初の行です"), Line(2, "次の行です")});
  Tap("Canvas/TapArea");  // whole
  Tap("Canvas/TapArea");  // on to line 2, typing
  ASSERT_EQ(Message().text, "次の行です");
  Player().Log(-1);
  RunFrames(1);
  EXPECT_EQ(Message().text, "最初の行です");
  EXPECT_EQ(Message().Style().visible_chars, 6);
  EXPECT_FALSE(Find("Canvas/Catcher").IsActiveInHierarchy());
}

TEST_F(StoryOptionsTest, ATypedLineAppearsLetterByLetterAndThenWhole) {
  save_.SaveInt(save_keys::kOptionMessageSpeed, 3);  // 48 letters a second
  Play({Line(1, "あいうえおかきくけこ")});
  // At 48 letters a second, 0.1 s gives about 5 of the 10 letters. The whole line needs about 0.21
  // s, so it is complete after the further 0.3 s below.
  RunSeconds(0.1);
  const int partway = Message().Style().visible_chars;
  EXPECT_GT(partway, 0);
  EXPECT_LT(partway, 10);
  RunSeconds(0.3);
  EXPECT_EQ(Message().Style().visible_chars, 10);
  EXPECT_FALSE(Find("Canvas/Catcher").IsActiveInHierarchy());
}

TEST_F(StoryOptionsTest, InstantTextIsShownWholeWithNoCatcher) {
  // No message speed is saved here, so this also pins the default: a visible count of -1, which
  // sets no limit.
  Play({Line(1, "すぐに出る")});
  EXPECT_EQ(Message().Style().visible_chars, -1);
  EXPECT_FALSE(Find("Canvas/Catcher").IsActiveInHierarchy());
}

TEST_F(StoryOptionsTest, AutoAdvanceWaitsLongerForALongerLine) {
  save_.SaveInt(save_keys::kOptionAutoAdvance, 1);
  Play({Line(1, "短い"), Line(2, "こちらはずっと長い一行で、読むのに時間がかかります。"), Line(3, "終")});
  const int short_wait = FramesUntilAutoAdvance(1000);
  EXPECT_EQ(Message().text, "こちらはずっと長い一行で、読むのに時間がかかります。");
  const int long_wait = FramesUntilAutoAdvance(1000);
  EXPECT_EQ(Message().text, "終");
  ASSERT_GT(short_wait, 0);
  // The longer line must hold for over 60 frames more, which is one second at 60 frames a second.
  EXPECT_GT(long_wait, short_wait + 60);
  // Two frames of tolerance cover the rounding of the reading time to whole frames.
  EXPECT_NEAR(short_wait / 60.0, StoryAutoAdvance::ReadingSeconds("短い"), 2.0 / 60);
}

TEST_F(StoryOptionsTest, AutoAdvanceStopsAtAChoiceAndWhileTheLogIsRead) {
  save_.SaveInt(save_keys::kOptionAutoAdvance, 1);
  Play({Line(1, "一"), Line(2, "二"), Choice(3, 10), Line(4, "後"), Line(10, "選んだ先")});
  ASSERT_GT(FramesUntilAutoAdvance(600), 0);
  ASSERT_GT(FramesUntilAutoAdvance(600), 0);  // on to the choice block
  EXPECT_TRUE(Find("Canvas/Choices").IsActiveInHierarchy());
  // 900 frames are 15 seconds, far beyond the waits for one-character lines that were just seen to
  // end within 600.
  EXPECT_EQ(FramesUntilAutoAdvance(900), -1);
  Player().SelectSelection(0);
  EXPECT_EQ(Message().text, "選んだ先");
  Player().Log(-1);
  EXPECT_EQ(FramesUntilAutoAdvance(900), -1);
}

TEST_F(StoryOptionsTest, AutoAdvanceIsOffByDefault) {
  Play({Line(1, "一"), Line(2, "二")});
  EXPECT_EQ(FramesUntilAutoAdvance(900), -1);
  EXPECT_EQ(Message().text, "一");
}

TEST_F(StoryOptionsTest, SkippingReadLinesOnlyStopsAtTheFirstUnreadLineAfterARestart) {
  save_.SaveInt(save_keys::kOptionSkip, 1);
  Play({Line(1, "一"), Line(2, "二"), Line(3, "三"), Line(4, "四"), Line(5, "五"), Choice(6, 9), Line(7, "後"), Line(9, "先")});
  Tap("Canvas/TapArea");
  Tap("Canvas/TapArea");
  EXPECT_EQ(Message().text, "三");
  EXPECT_EQ(save_.LoadString(save_keys::StoryReadKey(1, 1)).value_or(""), "1-3");

  Restart();
  EXPECT_EQ(Message().text, "一");
  Player().Skip();
  EXPECT_EQ(Message().text, "四");
  ASSERT_EQ(TraceOf("skip_stop").size(), 1u);
  EXPECT_EQ(TraceOf("skip_stop")[0]["id"], 4);
  Player().Skip();  // line 4 is read now: on to 5, never read
  EXPECT_EQ(Message().text, "五");
  Player().Skip();
  EXPECT_TRUE(Find("Canvas/Choices").IsActiveInHierarchy());
}

TEST_F(StoryOptionsTest, ADamagedReadRecordCountsEveryLineAsUnread) {
  save_.SaveInt(save_keys::kOptionSkip, 1);
  save_.SaveString(save_keys::StoryReadKey(1, 1), "1-x,9");
  Play({Line(1, "一"), Line(2, "二"), Line(3, "三")});
  Player().Skip();
  EXPECT_EQ(Message().text, "二");
}

TEST_F(StoryOptionsTest, TheDesignsSkipGoesToTheChoiceAndRecordsNothing) {
  Play({Line(1, "一"), Line(2, "二"), Choice(3, 9), Line(4, "後"), Line(9, "先")});
  Player().Skip();
  EXPECT_TRUE(Find("Canvas/Choices").IsActiveInHierarchy());
  EXPECT_FALSE(save_.HasKey(save_keys::StoryReadKey(1, 1)));
}

TEST(StoryReadLines, KeepsIdsAsCompactAscendingRanges) {
  StoryReadLines read;
  // The ids arrive out of order and must merge: 3, 1, 2 become "1-3" and 7, 5, 6 become "5-7". The
  // -2 shows that a leading minus is kept apart from the dash of a range.
  for (int id : {3, 1, 2, 7, 5, 6, 10, -2}) read.Add(id);
  EXPECT_EQ(read.ToText(), "-2,1-3,5-7,10");
  // 6 already lies inside 5-7, so `Add` reports that nothing changed.
  EXPECT_FALSE(read.Add(6));
  EXPECT_TRUE(read.Contains(-2));
  EXPECT_FALSE(read.Contains(4));
  EXPECT_EQ(StoryReadLines::Parse(read.ToText()).ToText(), read.ToText());
}

TEST(StoryReadLines, AnyDamageReadsAsNothingRead) {
  // Besides bad syntax, the list has well-formed numbers in a form `ToText` does not write: a
  // reversed range (3-1), descending order (5,2), an overlap (1-3,3) and a value beyond 32 bits.
  for (const char* text : {"1-", "a", "3-1", "5,2", "1-3,3", "1,,2", "1,", "1-2-3", " 1", "99999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(StoryReadLines::Parse(text).empty());
  }
}

}  // namespace
}  // namespace pb
