/*
 * Plays short scripts through StoryController in the Story scene and checks the widgets, the
 * traces of sounds and events, and the log. Tests build rows with Line, Command and Choice; Play
 * writes them as CSV to the path that belongs to the chosen character and episode, loads the scene
 * and runs the frame in which the first rows play. After that a test taps widgets or calls
 * NextStory, SelectSelection and Skip itself. The choice of episode and any pictures must be in
 * place before the scene starts. Loops over cases make a new engine for each one, so that the
 * traces counted belong to that case alone, and then choose the episode again.
 */
#include "story/story_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "platform/render/draw_list.h"
#include "platform/render/scene_preloader.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

// A picture with nothing in it is enough, since the tests compare sprite names and places, not
// pixels.
constexpr const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8"/>)";
// The script path for character 1, episode 1. It has to agree with ChooseEpisode, or the player
// looks for another file.
constexpr const char* kScript = "story/guranite_story1.csv";

// One script row, by the columns authors fill.
struct Row {
  int id = 0;
  std::string command;
  std::string arg0, speaker, ja, zh, en, arg5, expr, name_zh, name_en;
};

// Quotes a text only when it holds a comma, which would otherwise split it into two columns.
// Double quotes are not escaped, so test rows must not contain them.
std::string Field(const std::string& text) { return text.find(',') == std::string::npos ? text : "\"" + text + "\""; }

std::string Csv(const std::vector<Row>& rows) {
  std::string out = "# test script\n";
  for (const Row& r : rows) {
    // All sixteen columns are written, in file order rather than in the order of Row, because a
    // row with too few makes the script invalid. Columns the tests do not fill stay empty; the
    // second is the same in each row.
    const std::vector<std::string> fields = {std::to_string(r.id), "1", r.command, r.arg0, r.speaker, r.ja, "", r.zh,
                                             r.en, "", r.name_zh, r.name_en, "", r.arg5, "", r.expr};
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + Field(fields[i]);
    out += "\n";
  }
  return out;
}

// The endings (zh) and (en) let a test see which language was picked. The text ja is copied, not
// moved, into its own column, because the two columns after it are still built from it.
Row Line(int id, std::string ja, std::string speaker = "", std::string expr = "") {
  return Row{id, "chara", "", std::move(speaker), ja, ja + "(zh)", ja + "(en)", "", std::move(expr), "", ""};
}
Row Command(int id, std::string command, std::string arg0 = "") {
  Row row;
  row.id = id;
  row.command = std::move(command);
  row.arg0 = std::move(arg0);
  return row;
}
// The target is the id of the row to go on from when this choice is picked, and travels in arg0 as
// for a jump. The id only gives the row its own place in the script.
Row Choice(int id, int target, std::string ja) {
  return Row{id, "selection", std::to_string(target), "", ja, ja + "(zh)", ja + "(en)", "", "", "", ""};
}

// The real "Story" scene with the real services, playing character 1, episode 1 from a test script.
class StoryPlayerTest : public EngineFixture {
 protected:
  // StorySelect is an empty scene, there so that the player has somewhere to return to when an
  // episode ends or its script fails.
  StoryPlayerTest() {
    CopyRealContent("prefabs/services.json");
    CopyRealContent("scenes/Story.json");
    WriteContent("scenes/StorySelect.json", R"({"objects": []})");
    ChooseEpisode();
  }
  // What the story select hands over: character 1, episode 1.
  void ChooseEpisode() {
    // The choice lives in the GameState of the current engine, so it has to be made again after
    // each MakeEngine.
    GameState::Of(*engine_).story_select_chara = 1;
    GameState::Of(*engine_).now_story = 1;
  }

  // Writes the script and starts the scene; its start runs in the first frame.
  void Play(const std::vector<Row>& rows) {
    // Written first, because the player reads its script when the scene starts.
    WriteContent(kScript, Csv(rows));
    Start();
  }
  // Starts the scene with whatever script is on disk, for tests that write their own text or leave
  // the file out.
  void Start() {
    LoadScene("Story");
    RunFrames(1);
  }

  StoryController& player() { return *Find("Canvas/Controller").GetComponent<StoryController>(); }
  Text& Widget(const std::string& path) { return *Find(path).GetComponent<Text>(); }
  std::string Name() { return Widget("Canvas/NamePlate/Name").text; }
  std::string Message() { return Widget("Canvas/MessagePanel/Text").text; }
  bool IsOn(const std::string& path) { return Find(path).IsActiveInHierarchy(); }
  bool IsEnabled(const std::string& path) { return Find(path).GetComponent<Button>()->interactable; }
  // Buttons are numbered from 1 here, as in the scene, while SelectSelection and the story_choice
  // trace count from 0.
  std::string Label(int button) { return Widget("Canvas/Choices/Choice" + std::to_string(button) + "/Label").text; }
  std::vector<int> Ses() const {
    std::vector<int> nums;
    for (const auto& line : TraceOf("se")) nums.push_back(line["num"].get<int>());
    return nums;
  }
  int CountOfSe(int num) const {
    int count = 0;
    for (int n : Ses()) count += n == num;
    return count;
  }
  // Counts loads as they are started, so an episode that ended twice would give 2 even if only one
  // load finished.
  int ReturnsToStorySelect() const {
    int count = 0;
    for (const auto& line : TraceOf("scene_load"))
      count += line["name"] == "StorySelect" && line["action"] == "start";
    return count;
  }
};

// ---- playback ----

TEST_F(StoryPlayerTest, FirstRowsBgSeAndBgmRunInTheFirstFrameWithOneSe68) {
  WriteContent("sprites/story/talkbg/room.svg", kSvg);
  // None of the first three rows waits for a tap: playback runs through them in one go and stops
  // at the line in row 4.
  Play({Command(1, "bg", "room"), Command(2, "se"), Command(3, "bgm"), Line(4, "はじめの行")});
  EXPECT_EQ(Message(), "はじめの行");
  EXPECT_EQ(Find("Canvas/Background").GetComponent<Image>()->sprite.name, "story/talkbg/room");
  EXPECT_EQ(CountOfSe(StoryController::kScriptSe), 1);
  ASSERT_EQ(TraceOf("story_line").size(), 1u);
  EXPECT_EQ(TraceOf("story_line")[0]["frame"], 1);
}

TEST_F(StoryPlayerTest, PlaysTheMusicOfTheCharacterAndNoneForAnUnknownOne) {
  // Indexed by character. Characters 1 to 6 have music, with 13 and 12 out of sequence for 4 and
  // 5; 0 and 7 lie outside that range and must start none.
  const int kBgmOf[] = {-1, 9, 10, 11, 13, 12, 14, -1};
  for (int chara = 0; chara <= 7; ++chara) {
    SCOPED_TRACE(chara);
    MakeEngine();
    ChooseEpisode();
    GameState::Of(*engine_).story_select_chara = chara;
    // Each character gets a valid script, even the unknown ones, so that missing music is not the
    // result of a missing script.
    WriteContent(StoryScriptPath(chara, 1) + ".csv", Csv({Line(1, "行")}));
    Start();
    const auto bgm = TraceOf("bgm");
    if (kBgmOf[chara] < 0) {
      EXPECT_TRUE(bgm.empty());
    } else {
      ASSERT_EQ(bgm.size(), 1u);
      EXPECT_EQ(bgm[0]["num"], kBgmOf[chara]);
    }
  }
}

TEST_F(StoryPlayerTest, PlaybackStartsAtTheFirstRowOfTheFileAndJumpsByValue) {
  // Row 5 comes first in the file and so plays first, although 2 is the lowest id. The next tap
  // follows the jump to 2, and the one after it the jump to 7, where the earlier of the two rows
  // with that id wins.
  Play({Line(5, "五"), Command(6, "jump", "2"), Line(2, "二"), Command(3, "jump", "7"), Line(7, "先の七"), Line(7, "後の七")});
  EXPECT_EQ(Message(), "五");
  player().NextStory();
  EXPECT_EQ(Message(), "二");
  player().NextStory();
  EXPECT_EQ(Message(), "先の七");
}

TEST_F(StoryPlayerTest, AnUnknownCommandShowsNothingNewAndTheNextTapGoesOn) {
  // The unknown row takes up a tap of its own: the first tap stops on it with the old text still
  // showing, and the second reaches row 3.
  Play({Line(1, "一"), Command(2, "wait"), Line(3, "三")});
  player().NextStory();
  EXPECT_EQ(Message(), "一");
  player().NextStory();
  EXPECT_EQ(Message(), "三");
}

// An episode that must end after one tap, and after a pick where choice is set. That value is the
// index given to SelectSelection, counted from 0.
struct EndCase {
  const char* name;
  std::vector<Row> rows;
  int choice;  // -1: only taps
};

TEST_F(StoryPlayerTest, RunningOutOfRowsEndsTheEpisodeOnce) {
  // In the third case the first tap opens both choices, and index 0 leads to id 99, which no row
  // has. In the last, rows 2 and 3 jump to each other with no line between them, so the player has
  // to give up instead of looping forever.
  const EndCase cases[] = {
      {"past the last id", {Line(1, "一")}, -1},
      {"jump to a missing id", {Line(1, "一"), Command(2, "jump", "99")}, -1},
      {"choice of a missing id", {Line(1, "一"), Choice(2, 99, "行き先なし"), Choice(3, 4, "四"), Line(4, "四")}, 0},
      {"jump loop that never waits", {Line(1, "一"), Command(2, "jump", "3"), Command(3, "jump", "2")}, -1},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEngine();
    ChooseEpisode();
    Play(c.rows);
    player().NextStory();
    if (c.choice >= 0) player().SelectSelection(c.choice);
    // The episode is over by now, so neither this tap nor the skip after it may record another end
    // or start another load.
    player().NextStory();
    player().Skip();
    EXPECT_TRUE(player().scene_load);
    EXPECT_EQ(TraceOf("story_end").size(), 1u);
    EXPECT_EQ(ReturnsToStorySelect(), 1);
    RunFrames(5);
    EXPECT_EQ(engine_->scenes().active_scene_name(), "StorySelect");
  }
}

struct BadScriptCase {
  const char* name;
  const char* text;  // nullptr: no script at all
};

TEST_F(StoryPlayerTest, AMissingOrInvalidScriptShowsNothingAndReturnsToTheStorySelect) {
  // A single bad row rejects the whole script. In the last case row 2 is well formed, yet it must
  // not be shown either. The short row has 6 columns where 16 are needed.
  const BadScriptCase cases[] = {
      {"missing", nullptr},
      {"comments only", "# nothing here\n"},
      {"short row", "1,1,chara,,グラニテ,こんにちは\n"},
      {"word as id", "one,1,chara,,,こんにちは,,,,,,,,,,\n"},
      {"word as jump target", "1,1,jump,two,,,,,,,,,,,,\n2,1,chara,,,こんにちは,,,,,,,,,,\n"},
  };
  for (const BadScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEngine();
    ChooseEpisode();
    // Clears any script left from before; remove does not fail when there is no file.
    std::filesystem::remove(content_dir_ / kScript);
    if (c.text) WriteContent(kScript, c.text);
    Start();
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(TraceOf("story_line").empty());
    ASSERT_EQ(TraceOf("story_error").size(), 1u);
    EXPECT_EQ(TraceOf("story_error")[0]["file"], "story/guranite_story1");
    EXPECT_EQ(ReturnsToStorySelect(), 1);
    RunFrames(5);
    EXPECT_EQ(engine_->scenes().active_scene_name(), "StorySelect");
  }
}

// ---- choices ----

TEST_F(StoryPlayerTest, ThreeChoicesShowThreeButtonsAndPickingTheSecondGoesToItsTarget) {
  Play({Line(1, "どこへ？"), Choice(2, 10, "北"), Choice(3, 20, "南"), Choice(4, 30, "西"), Line(5, "選ばれない"),
        Line(10, "北の行"), Line(20, "南の行"), Line(30, "西の行")});
  // One tap gathers the whole run of neighbouring selection rows, 2 to 4, and leaves now_story_id
  // on the last of them. Row 5 ends the run, and no choice leads to it.
  Tap("Canvas/TapArea");
  EXPECT_TRUE(IsOn("Canvas/Choices"));
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(IsOn("Canvas/Choices/Choice" + std::to_string(k))) << k;
  EXPECT_FALSE(IsOn("Canvas/Choices/Choice4"));
  EXPECT_EQ(Label(2), "南");
  EXPECT_EQ(player().now_story_id, 4);
  ASSERT_EQ(TraceOf("story_choices").size(), 1u);
  EXPECT_EQ(TraceOf("story_choices")[0]["labels"], nlohmann::json({"北", "南", "西"}));

  // The second button is index 1, whose target is id 20.
  Tap("Canvas/Choices/Choice2");
  EXPECT_EQ(Message(), "南の行");
  EXPECT_TRUE(player().selection_list.empty());
  EXPECT_FALSE(IsOn("Canvas/Choices"));
  // Asks for each button's own state, because under the hidden panel they would all count as off
  // in the hierarchy. A button left on would reappear with the next, shorter block.
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(Find("Canvas/Choices/Choice" + std::to_string(k)).is_active_self()) << k;
  ASSERT_EQ(TraceOf("story_choice").size(), 1u);
  EXPECT_EQ(TraceOf("story_choice")[0]["index"], 1);
}

TEST_F(StoryPlayerTest, TheChoicePanelCoversTheTapAreaAndTheSkipButton) {
  Play({Choice(1, 3, "はい"), Line(2, "次"), Line(3, "はいの行")});
  // With the panel on top of both, the player can neither tap on to the next line nor skip past an
  // open choice.
  EXPECT_EQ(engine_->HitTest(Find("Canvas/TapArea").WorldRect().Centre()), &Find("Canvas/Choices"));
  EXPECT_EQ(engine_->HitTest(Find("Canvas/Skip").WorldRect().Centre()), &Find("Canvas/Choices"));
}

// ---- languages ----

struct LanguageCase {
  // The device's language and the game's setting, then the line and the choice label that must
  // appear for that pair.
  const char* device;
  int setting;
  const char* line;
  const char* label;
};

TEST_F(StoryPlayerTest, LinesFollowTheSettingAndChoiceLabelsTheDeviceFirst) {
  // Lines go by the setting alone, and a setting of 0 gives Japanese. Labels go by the setting
  // only on a Japanese device; elsewhere zh-TW gives Chinese and other languages, such as ko, give
  // English. So an English device set to Chinese shows a Chinese line above English labels.
  const LanguageCase cases[] = {
      {"ja", kLanguageJapanese, "行", "はい"},
      {"ja", kLanguageChinese, "行(zh)", "はい(zh)"},
      {"ja", kLanguageEnglish, "行(en)", "はい(en)"},
      {"en", kLanguageJapanese, "行", "はい(en)"},
      {"en", 0, "行", "はい(en)"},
      {"en", kLanguageChinese, "行(zh)", "はい(en)"},
      {"zh-TW", kLanguageEnglish, "行(en)", "はい(zh)"},
      {"ko", kLanguageJapanese, "行", "はい(en)"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.setting));
    MakeEngine();
    ChooseEpisode();
    engine_->mutable_platform().system_language = c.device;
    GameState::Of(*engine_).test_language = c.setting;
    Row line = Line(1, "行", "名");
    line.name_zh = "名(zh)";
    line.name_en = "名(en)";
    Play({line, Choice(2, 4, "はい"), Line(3, "次"), Line(4, "はいの行")});
    EXPECT_EQ(Message(), c.line);
    player().NextStory();
    EXPECT_EQ(Label(1), c.label);
  }
}

TEST_F(StoryPlayerTest, TheSpeakerNameFollowsTheSetting) {
  GameState::Of(*engine_).test_language = kLanguageEnglish;
  Row line = Line(1, "行", "グラニテ");
  line.name_en = "Granite";
  Play({line});
  EXPECT_EQ(Name(), "Granite");
  // The log keeps the name as it was shown, not the Japanese one from the script.
  EXPECT_EQ(player().log_data.back().chara_name, "Granite");
}

// ---- blackout ----

TEST_F(StoryPlayerTest, ABlackoutFadesOverOneSecondAddsNothingToTheLogThenPlaysOn) {
  WriteContent("sprites/portraits/guranite/1.svg", kSvg);
  WriteContent("sprites/story/talkbg/night.svg", kSvg);
  // The text of row 2 is a marker that starts the blackout, not a line to show.
  Play({Line(1, "前の行", "グラニテ", "1"), Line(2, StoryController::kBlackoutText), Command(3, "bg", "night"),
        Line(4, "後の行")});
  // Makes sure there is a portrait to hide, since the check after the tap would otherwise prove
  // nothing.
  ASSERT_TRUE(IsOn("Canvas/Portraits/Chara1"));
  player().NextStory();
  Image& overlay = *Find("Canvas/Anten").GetComponent<Image>();
  EXPECT_TRUE(IsOn("Canvas/Anten"));
  // The overlay is already on but still fully clear: portrait, name and text vanish at once, and
  // the darkening only begins in the frames that follow.
  EXPECT_EQ(overlay.color, (Color{0, 0, 0, 0}));
  EXPECT_FALSE(IsOn("Canvas/Portraits/Chara1"));
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(player().log_data.size(), 1u);
  EXPECT_EQ(TraceOf("blackout").size(), 1u);
  // The overlay lies over the tap area, so a tap during the fade does not reach it.
  EXPECT_EQ(engine_->HitTest(Find("Canvas/TapArea").WorldRect().Centre()), &Find("Canvas/Anten"));

  RunSeconds(0.5);
  EXPECT_NEAR(overlay.color.a, 1.0f, 0.05f);
  EXPECT_TRUE(IsOn("Canvas/Anten"));
  // The picture is at its darkest here, and the new background has not been set yet.
  EXPECT_NE(Find("Canvas/Background").GetComponent<Image>()->sprite.name, "story/talkbg/night");

  // 1.05 s in all, just past the end. Rows 3 and 4 then play without another tap, and only row 4
  // adds to the log.
  RunSeconds(0.55);
  EXPECT_FALSE(IsOn("Canvas/Anten"));
  EXPECT_EQ(Find("Canvas/Background").GetComponent<Image>()->sprite.name, "story/talkbg/night");
  EXPECT_EQ(Message(), "後の行");
  EXPECT_EQ(player().log_data.size(), 2u);
}

// ---- skip ----

TEST_F(StoryPlayerTest, SkipWithNoFurtherChoiceEndsTheEpisodePlayingSe68ForEachSePassed) {
  // From row 2 the skip passes rows 3 to 8 in file order. The jump in row 4 is not followed, as it
  // would lead back to row 1 and never reach the end; rows 3 and 6 each play their sound. The
  // passed lines are neither shown nor logged, so the second line stays on screen.
  Play({Line(1, "一"), Line(2, "二"), Command(3, "se"), Command(4, "jump", "1"), Line(5, "五"), Command(6, "se"),
        Line(7, StoryController::kBlackoutText), Line(8, "八")});
  player().NextStory();
  const int before = CountOfSe(StoryController::kScriptSe);
  player().Skip();
  EXPECT_EQ(CountOfSe(StoryController::kScriptSe) - before, 2);
  EXPECT_EQ(Message(), "二");
  EXPECT_EQ(player().log_data.size(), 2u);
  EXPECT_TRUE(TraceOf("blackout").empty());
  EXPECT_EQ(TraceOf("story_end").size(), 1u);
  EXPECT_EQ(ReturnsToStorySelect(), 1);
}

TEST_F(StoryPlayerTest, SkipStopsAtTheNextChoiceBlockAndShowsIt) {
  WriteContent("sprites/story/talkbg/hall.svg", kSvg);
  Play({Line(1, "一"), Line(2, "二"), Command(3, "bg", "hall"), Choice(4, 7, "はい"), Choice(5, 8, "いいえ"),
        Line(6, "次"), Line(7, "はいの行"), Line(8, "いいえの行")});
  player().Skip();
  EXPECT_EQ(Message(), "一");
  EXPECT_EQ(Find("Canvas/Background").GetComponent<Image>()->sprite.name, "story/talkbg/hall");
  EXPECT_TRUE(IsOn("Canvas/Choices/Choice2"));
  EXPECT_EQ(Label(2), "いいえ");
  EXPECT_FALSE(player().scene_load);
}

// ---- log ----

TEST_F(StoryPlayerTest, TheLogButtonsPageBackInLightGreyAndATapReturnsToTheNewestInDarkGrey) {
  Play({Line(1, "一"), Line(2, "二"), Line(3, "三"), Line(4, "四"), Line(5, "五")});
  // With a single line in the log there is no page to go to in either direction.
  EXPECT_FALSE(IsEnabled("Canvas/LogBack"));
  EXPECT_FALSE(IsEnabled("Canvas/LogNext"));
  // Three taps bring the log to four entries, pages 0 to 3. Two steps back from page 3 lead to
  // page 1, the second line.
  for (int i = 0; i < 3; ++i) Tap("Canvas/TapArea");
  EXPECT_EQ(Message(), "四");
  EXPECT_TRUE(IsEnabled("Canvas/LogBack"));
  EXPECT_FALSE(IsEnabled("Canvas/LogNext"));

  Tap("Canvas/LogBack");
  Tap("Canvas/LogBack");
  EXPECT_EQ(Message(), "二");
  EXPECT_EQ(player().log_page, 1);
  EXPECT_EQ(Widget("Canvas/MessagePanel/Text").color, (Color{0.35f, 0.35f, 0.35f, 1}));
  EXPECT_EQ(Widget("Canvas/NamePlate/Name").color, (Color{0.35f, 0.35f, 0.35f, 1}));
  EXPECT_TRUE(IsEnabled("Canvas/LogBack"));
  EXPECT_TRUE(IsEnabled("Canvas/LogNext"));

  // The tap does more than return to the fourth line: it plays the fifth, which becomes page 4,
  // and the text takes its normal colour again.
  Tap("Canvas/TapArea");
  EXPECT_EQ(Message(), "五");
  EXPECT_EQ(player().log_page, 4);
  EXPECT_EQ(Widget("Canvas/MessagePanel/Text").color, (Color{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_TRUE(IsEnabled("Canvas/LogBack"));
  EXPECT_FALSE(IsEnabled("Canvas/LogNext"));
}

// ---- portraits ----

class StoryPortraitTest : public StoryPlayerTest {
 protected:
  StoryPortraitTest() {
    // The gaps matter as much as the files: tests count on guranite/9 and blancmanger/1 having no
    // picture, so adding either would change what they check.
    for (const char* sprite : {"guranite/1", "guranite/3", "sibu/1", "sibu/smile", "blancmanger/2", "bura/1", "jal/1",
                               "syuzet/1", "puldoro/1", "do/2", "item/3", "item/12"})
      WriteContent(std::string("sprites/portraits/") + sprite + ".svg", kSvg);
  }
  Image& Slot(int k) { return *Find("Canvas/Portraits/Chara" + std::to_string(k)).GetComponent<Image>(); }
  bool IsSlotOn(int k) { return IsOn("Canvas/Portraits/Chara" + std::to_string(k)); }
  // Index of the slot among the three in drawing order.
  size_t DrawPosition(int k) { return Find("Canvas/Portraits/Chara" + std::to_string(k)).SiblingIndex(); }
};

// ---- pictures asked for ahead ----

// Keeps what the scene on screen last asked to have made ahead.
class AheadRecorder : public ScenePreloader {
 public:
  void PrepareScene(const DrawList&) override {}
  void SceneActivated() override {}
  // Replaces the previous request, so the recorder holds the latest one and not a history.
  void PrepareAhead(const DrawList& draws) override { asked = draws; }
  std::vector<DrawList::Sprite> Sprites() const {
    std::vector<DrawList::Sprite> sprites;
    // A draw list can hold other kinds of call; only the sprites are kept, in drawing order.
    for (const DrawList::Call& call : asked.calls())
      if (const auto* sprite = std::get_if<DrawList::Sprite>(&call)) sprites.push_back(*sprite);
    return sprites;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const DrawList::Sprite& sprite : Sprites()) names.push_back(sprite.sprite.name);
    return names;
  }
  DrawList asked;
};

class StoryAheadTest : public StoryPortraitTest {
 protected:
  StoryAheadTest() {
    for (const char* bg : {"room", "park"}) WriteContent(std::string("sprites/story/talkbg/") + bg + ".svg", kSvg);
    // Set before a script is played, so that the request made with the first line is caught. The
    // recorder already exists here, because its initializer runs before the constructor's body.
    engine_->scenes().set_preloader(recorder_);
  }
  std::shared_ptr<AheadRecorder> recorder_ = std::make_shared<AheadRecorder>();
};

TEST_F(StoryAheadTest, WhatIsOnScreenThenTheNextThreeLinesBackgroundsAndPortraitsAreAskedForAsTheirSlotsDrawThem) {
  Row with_item = Line(5, "これ", "", "");
  with_item.arg5 = "グラニテ・item3";
  Play({Command(1, "bg", "room"), Line(2, "一", "グラニテ", "1"), Command(3, "bg", "park"), Line(4, "二", "シブースト", "smile"),
        with_item, Line(6, "四", "ギモーブ", "2"), Line(7, "五", "グラニテ", "3")});
  // The first two names are what row 2 shows. Then come rows 4, 5 and 6, with the background of
  // row 3 ahead of the line it belongs to. Row 7 is a fourth line and stays out. The picture
  // guranite/1 is listed twice, once for row 2 and once for row 5.
  EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"story/talkbg/room", "portraits/guranite/1", "story/talkbg/park",
                                                          "portraits/sibu/smile", "portraits/guranite/1",
                                                          "portraits/item/3", "portraits/blancmanger/2"}));
  // The item is drawn at half size about its slot's centre, as the line will show it.
  const DrawList::Sprite item = recorder_->Sprites()[5];
  // The item is second in its list, and lists fill the slots in the order 3, 2, 1, so it belongs
  // to slot 2.
  const Rect slot = Slot(2).game_object().WorldRect();
  EXPECT_FLOAT_EQ(item.dst.w, slot.w / 2);
  EXPECT_FLOAT_EQ(item.dst.x + item.dst.w / 2, slot.x + slot.w / 2);
  EXPECT_FLOAT_EQ(item.dst.y + item.dst.h / 2, slot.y + slot.h / 2);

  Tap("Canvas/TapArea");
  // Row 4 is now on screen, so the three lines ahead are 5, 6 and 7, and guranite/3 joins the
  // list.
  EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"story/talkbg/park", "portraits/sibu/smile", "portraits/guranite/1",
                                                          "portraits/item/3", "portraits/blancmanger/2",
                                                          "portraits/guranite/3"}));
  EXPECT_EQ(Ses(), (std::vector<int>{23, 22}));  // looking ahead plays no blip
}

TEST_F(StoryAheadTest, ChoicesOnOfferHaveTheirFirstLinesAskedForNearestFirstFollowingJumps) {
  // The first line of each choice comes before the second line of either: rows 10 and 20, then row
  // 30, which the jump in row 11 leads to. Row 20 also runs on into row 30, yet its portrait is
  // asked for once.
  Play({Line(1, "問い"), Choice(2, 10, "A"), Choice(3, 20, "B"), Line(4, "後"), Line(10, "A1", "グラニテ", "3"),
        Command(11, "jump", "30"), Line(20, "B1", "シブースト", "smile"), Line(30, "A2", "ギモーブ", "2")});
  Tap("Canvas/TapArea");
  ASSERT_TRUE(IsOn("Canvas/Choices"));
  EXPECT_EQ(recorder_->Names(),
            (std::vector<std::string>{"portraits/guranite/3", "portraits/sibu/smile", "portraits/blancmanger/2"}));
}

// Keeps the pictures each scene load asked to have made.
class LoadRecorder : public ScenePreloader {
 public:
  // Adds one list of sprite names per scene load, so the number of lists is the number of loads.
  void PrepareScene(const DrawList& draws) override {
    std::vector<std::string> names;
    for (const DrawList::Call& call : draws.calls())
      if (const auto* sprite = std::get_if<DrawList::Sprite>(&call)) names.push_back(sprite->sprite.name);
    loads.push_back(names);
  }
  void SceneActivated() override {}
  std::vector<std::vector<std::string>> loads;
};

TEST_F(StoryPortraitTest, TheFirstLinesBackgroundAndPortraitAreMadeWithTheSceneWhileItLoads) {
  WriteContent("sprites/story/talkbg/room.svg", kSvg);
  WriteContent(kScript, Csv({Command(1, "se", ""), Command(2, "bg", "room"), Line(3, "一", "グラニテ", "1"),
                             Line(4, "二", "シブースト", "smile")}));
  auto recorder = std::make_shared<LoadRecorder>();
  engine_->scenes().set_preloader(recorder);
  LoadScene("StorySelect");
  // Loaded in the background from a scene already running, the way the pictures get prepared
  // before Story becomes active.
  engine_->scenes().LoadAsync("Story");
  RunFrames(3);
  ASSERT_EQ(engine_->scenes().active_scene_name(), "Story");
  ASSERT_EQ(recorder->loads.size(), 2u) << "one set for each scene";
  // A superset, because the scene may have pictures of its own besides those of the script.
  EXPECT_THAT(recorder->loads.back(), testing::IsSupersetOf({"story/talkbg/room", "portraits/guranite/1"}));
  EXPECT_THAT(recorder->loads.back(), testing::Not(testing::Contains("portraits/sibu/smile"))) << "later lines are asked for ahead";
  // One 68 from the se row and one 23 from the speaker of row 3. Had preparing the pictures run
  // the rows for real, both would be here twice.
  EXPECT_EQ(Ses(), (std::vector<int>{68, 23})) << "drawing it ahead played nothing";
  EXPECT_THAT(TraceOf("story_line"), testing::SizeIs(1));
}

// One lookup. With has_row set, the name goes into the row and the second argument must be
// ignored; otherwise there is no row and the name is that argument.
struct SpriteCase {
  const char* what;
  bool has_row;
  std::string name;  // arg1 with a row, cname without
  std::string expression;
  std::string sprite;  // "" for none
  int se;              // -1 for no sound
};

TEST_F(StoryPortraitTest, GetCharaSpriteLooksUpTheSpeakerTableAndPlaysTheBlipOnlyForARow) {
  // Escapes keep these spellings as they are, whatever an editor does to the text. The speaker
  // table matches only the decomposed form; the precomposed one counts as an unknown speaker and
  // gets no picture and blip 22.
  const std::string jal_decomposed = "\xE3\x82\xB7\xE3\x82\x99\xE3\x83\xA3\xE3\x83\xAB\xE3\x82\xB7\xE3\x82\x99\xE3\x83\xBC";
  const std::string suzette_decomposed = "\xE3\x82\xB7\xE3\x83\xA5\xE3\x82\xBB\xE3\x82\x99\xE3\x83\x83\xE3\x83\x88";
  const std::string bourdelot_decomposed = "\xE3\x83\x95\xE3\x82\x99\xE3\x83\xBC\xE3\x83\xAB\xE3\x83\x88\xE3\x82\x99\xE3\x83\xAD";
  // With a row, a known speaker keeps its own blip even when the expression has no picture: 23 for
  // expression 9. A speaker not in the table gets 22. Without a row the name's default expression
  // is used, such as 2 for ドゥ, an item name leads to the item pictures, and nothing sounds.
  const SpriteCase cases[] = {
      {"a speaker and its expression", true, "ギモーブ", "2", "portraits/blancmanger/2", 51},
      {"the other speaker with blip 51", true, "ブラマンジェ", "1", "portraits/bura/1", 51},
      {"an empty speaker", true, "", "1", "", 22},
      {"an expression without a picture", true, "グラニテ", "9", "", 23},
      {"two names in one field", true, "グラニテ、シブースト", "1", "", 22},
      {"decomposed jal", true, jal_decomposed, "1", "portraits/jal/1", 60},
      {"precomposed jal is unknown", true, "ジャルジー", "1", "", 22},
      {"decomposed suzette", true, suzette_decomposed, "1", "portraits/syuzet/1", 54},
      {"precomposed suzette is unknown", true, "シュゼット", "1", "", 22},
      {"decomposed bourdelot", true, bourdelot_decomposed, "1", "portraits/puldoro/1", 58},
      {"precomposed bourdelot is unknown", true, "ブールドロ", "1", "", 22},
      {"the magician shares suzette's folder", true, "魔法使い", "1", "portraits/syuzet/1", 54},
      {"a name with its default expression", false, "ドゥ", "", "portraits/do/2", -1},
      {"an item entry", false, "item12", "", "portraits/item/12", -1},
      {"a hero by name", false, "シブースト", "", "portraits/sibu/1", -1},
      {"an unknown name", false, "だれか", "", "", -1},
  };
  // Any line will do; it is there to start the player. Its own blip falls before the first count
  // below.
  Play({Line(1, "行")});
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t ses_before = Ses().size();
    StoryData row;
    row.arg1 = c.name;
    row.arg4 = c.expression;
    const SpriteRef sprite = c.has_row ? player().GetCharaSprite(&row, "ignored") : player().GetCharaSprite(nullptr, c.name);
    EXPECT_EQ(sprite.name, c.sprite);
    const std::vector<int> ses = Ses();
    if (c.se < 0) {
      EXPECT_EQ(ses.size(), ses_before);
    } else {
      ASSERT_EQ(ses.size(), ses_before + 1);
      EXPECT_EQ(ses.back(), c.se);
    }
  }
}

TEST_F(StoryPortraitTest, ALineWithItsSpeakerShowsOnlyTheSpeakerInTheCentreSlotInFront) {
  Row line = Line(1, "行", "シブースト", "smile");
  // Both listed names are known, but a list without an item gives way to the speaker's own
  // picture.
  line.arg5 = "グラニテ・ギモーブ";
  Play({line});
  EXPECT_TRUE(IsSlotOn(1));
  EXPECT_FALSE(IsSlotOn(2));
  EXPECT_FALSE(IsSlotOn(3));
  EXPECT_EQ(Slot(1).sprite.name, "portraits/sibu/smile");
  // Position 2 of 0 to 2 is drawn last and so lies in front.
  EXPECT_EQ(DrawPosition(1), 2u);
  EXPECT_EQ(Ses(), std::vector<int>{22});
}

// An older line in the log is not the current speaker's: her portrait would put it in her mouth.
TEST_F(StoryPortraitTest, TheLogHidesTheNewestLinesPortraitsForAnOlderLineAndBringsThemBackWithTheNewest) {
  Play({Line(1, "一", "シブースト", "smile"), Line(2, "二", "グラニテ", "3")});
  Tap("Canvas/TapArea");
  ASSERT_TRUE(IsSlotOn(1));
  EXPECT_EQ(Slot(1).sprite.name, "portraits/guranite/3");
  // Taken after both lines have played their blips, so any increase would come from paging.
  const size_t blips = Ses().size();

  Tap("Canvas/LogBack");
  EXPECT_EQ(Message(), "一");
  EXPECT_FALSE(IsSlotOn(1));
  EXPECT_FALSE(IsSlotOn(2));
  EXPECT_FALSE(IsSlotOn(3));

  Tap("Canvas/LogNext");
  EXPECT_EQ(Message(), "二");
  EXPECT_TRUE(IsSlotOn(1));
  EXPECT_FALSE(IsSlotOn(2));
  EXPECT_EQ(Slot(1).sprite.name, "portraits/guranite/3");
  EXPECT_EQ(Ses().size(), blips) << "paging plays no voice";
}

TEST_F(StoryPortraitTest, AnItemListPlacesItsEntriesFromTheLeftWithTheItemHalfSizeInFrontAndNoBlip) {
  Row line = Line(1, "行", "グラニテ", "1");
  // An item in the list makes it win over the speaker, whose own picture does exist here. Entries
  // fill slots 3, 2 and 1, each with its default expression, and the fourth finds no slot left and
  // is dropped.
  line.arg5 = "グラニテ・シブースト・item3・ギモーブ";
  Play({line});
  EXPECT_EQ(Slot(3).sprite.name, "portraits/guranite/1");
  EXPECT_EQ(Slot(2).sprite.name, "portraits/sibu/1");
  EXPECT_EQ(Slot(1).sprite.name, "portraits/item/3");
  EXPECT_EQ(Find("Canvas/Portraits/Chara1").scale, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(Find("Canvas/Portraits/Chara3").scale, (Vec2{1, 1}));
  EXPECT_EQ(DrawPosition(1), 2u);
  EXPECT_TRUE(Ses().empty());
}

TEST_F(StoryPortraitTest, ALoneItemIsWrittenAfterAnEmptyEntryAndAnItemAloneShowsNothing) {
  Row lone = Line(1, "一", "グラニテ", "1");
  // The empty first entry uses up slot 3 and leaves it off, which moves the item to slot 2.
  // Without the separator, as in the next row, nothing is shown, not even the speaker.
  lone.arg5 = "・item3";
  Row bare = Line(2, "二", "グラニテ", "1");
  bare.arg5 = "item3";
  Play({lone, bare});
  EXPECT_FALSE(IsSlotOn(3));
  EXPECT_TRUE(IsSlotOn(2));
  EXPECT_EQ(Slot(2).sprite.name, "portraits/item/3");
  EXPECT_FALSE(IsSlotOn(1));
  player().NextStory();
  EXPECT_FALSE(IsSlotOn(1));
  EXPECT_FALSE(IsSlotOn(2));
  EXPECT_FALSE(IsSlotOn(3));
}

TEST_F(StoryPortraitTest, WithoutASpeakerPictureTheListThenTheNamesBySeparatorAreShown) {
  // Expression 9 has no picture, so the list takes over. In the two later rows the speaker field
  // holds several names, split at either separator; of the four names in the last one, only the
  // first three find a slot.
  Row list = Line(1, "一", "グラニテ", "9");
  list.arg5 = "ギモーブ・ドゥ";
  Play({list, Line(2, "二", "グラニテ、シブースト"), Line(3, "三", "ドゥ＆グラニテ＆シブースト＆ギモーブ")});
  EXPECT_EQ(Slot(3).sprite.name, "");  // ギモーブ has no picture 1 here: the slot is on without one
  EXPECT_TRUE(IsSlotOn(3));
  EXPECT_EQ(Slot(2).sprite.name, "portraits/do/2");
  EXPECT_EQ(DrawPosition(2), 2u);
  player().NextStory();
  EXPECT_EQ(Slot(3).sprite.name, "portraits/guranite/1");
  EXPECT_EQ(Slot(2).sprite.name, "portraits/sibu/1");
  EXPECT_FALSE(IsSlotOn(1));
  player().NextStory();
  EXPECT_EQ(Slot(3).sprite.name, "portraits/do/2");
  EXPECT_EQ(Slot(2).sprite.name, "portraits/guranite/1");
  EXPECT_EQ(Slot(1).sprite.name, "portraits/sibu/1");
  // The first row still sounds its speaker's blip 23 although her picture is missing. A field with
  // several names matches no single speaker and gives 22.
  EXPECT_EQ(Ses(), (std::vector<int>{23, 22, 22}));
}

}  // namespace
}  // namespace pb
