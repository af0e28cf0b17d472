// Hints: each one the reward of a rewarded video, first the first hint and then the second for
// every later video of the attempt, with the control for play or, after a game over, its own.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "stage/stage_scene_fixture.h"

namespace pb {
namespace {

using Load = ScriptedNetwork::LoadOutcome;
using Show = ScriptedNetwork::ShowOutcome;

// LoadStage splices this list into the scene's object array, so it has no outer brackets. The
// button sits outside the panel because the panel starts inactive and must be opened from
// elsewhere.
const char* const kHintObjects = R"(
  {"name": "HintPanel", "id": "hint_panel", "active": false, "children": [
    {"name": "Picture", "id": "hint_pic", "components": [{"type": "Image", "raycast": false}]},
    {"name": "Text", "id": "hint_text", "components": [{"type": "Text"}]},
    {"name": "Play", "id": "hint_play"},
    {"name": "AfterGameOver", "id": "hint_over"}]},
  {"name": "HintButton", "pos": [540, 200], "size": [140, 140],
   "components": [{"type": "Image"}, {"type": "Button", "on_click": [{"target": "#gc", "call": "StageController.HintOpen"}]}]})";

const char* const kHintFields = R"({
  "hint_objs": ["#hint_panel", "#hint_text", "#hint_play", "#hint_over"], "hint_img": "#hint_pic",
  "hint_img1": "hints/1", "hint_img2": "hints/2", "hint_text": "鉢を調べよう。", "hint2_text": "コインで時計を開けよう。"})";

// The controller's hint flag lives in the scene, while the game state, save and ad script outlast
// a reload. A second Start() in one test therefore acts as a retry.
class StageHintTest : public StageSceneFixture {
 protected:
  void Start() {
    // The stage number and its text table are set before the scene loads, so both are in place
    // when the controller starts.
    GameState::Of(*engine_).now_stage = 3;
    WriteContent("text/stage_text_3.csv", "鉢を調べよう。,調查花盆吧。,Look at the pot.\n");
    LoadStage(kHintObjects, kHintFields);
    RunFrames(2);
  }
  // A rewarded video watched to its reward, asked for by the hint button.
  void WatchHintVideo() {
    // The load outcome and a frame come first so that a video is ready, and the show outcome must
    // be queued before the tap that uses it.
    ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
    RunFrames(1);
    ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
    Tap("HintButton");
    RunFrames(1);
  }
  // Reads the object's own flag only, so a control can count as on while its panel is hidden.
  bool IsOn(const char* path) { return Find(path).is_active_self(); }
  std::string Picture() { return Find("HintPanel/Picture").GetComponent<Image>()->sprite.name; }
  std::string HintText() { return Find("HintPanel/Text").GetComponent<Text>()->text; }
};

TEST_F(StageHintTest, TheFirstVideoShowsTheFirstHintAndEveryLaterOneTheSecond) {
  Start();
  EXPECT_FALSE(IsOn("HintPanel"));
  WatchHintVideo();
  EXPECT_TRUE(IsOn("HintPanel"));
  EXPECT_EQ(Picture(), "hints/1");
  EXPECT_EQ(HintText(), "鉢を調べよう。");
  EXPECT_TRUE(Stage().hint1);
  // Two rounds show that the second hint repeats and does not alternate with the first.
  for (int later = 0; later < 2; ++later) {
    // Hidden by hand, so that finding it on again proves this video opened it.
    Find("HintPanel").SetActive(false);
    WatchHintVideo();
    EXPECT_TRUE(IsOn("HintPanel"));
    EXPECT_EQ(Picture(), "hints/2");
    EXPECT_EQ(HintText(), "コインで時計を開けよう。");
  }
  std::vector<int> shown;
  for (const auto& line : TraceOf("hint")) shown.push_back(line["num"]);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 2}));
}

TEST_F(StageHintTest, DuringPlayThePlayControlShowsAndAfterAGameOverTheGameOverControl) {
  Start();
  // Both controls are set to the opposite of what is expected, so the test passes only if opening
  // the hint switches each of them.
  Find("HintPanel/Play").SetActive(false);
  Find("HintPanel/AfterGameOver").SetActive(true);
  WatchHintVideo();
  EXPECT_TRUE(IsOn("HintPanel/Play"));
  EXPECT_FALSE(IsOn("HintPanel/AfterGameOver"));

  Stage().GameOver(0);
  Find("GameOver").SetActive(false);  // the small scene's game-over panel would cover the button
  Find("HintPanel").SetActive(false);
  WatchHintVideo();
  EXPECT_FALSE(IsOn("HintPanel/Play"));
  EXPECT_TRUE(IsOn("HintPanel/AfterGameOver"));
}

TEST_F(StageHintTest, TheHintTextIsTranslatedWhereTheTableHasARow) {
  Start();
  // The language changes after the start, so the text has to be translated when the hint opens.
  GameState::Of(*engine_).test_language = kLanguageEnglish;
  WatchHintVideo();
  EXPECT_EQ(HintText(), "Look at the pot.");
  Find("HintPanel").SetActive(false);
  WatchHintVideo();
  EXPECT_EQ(HintText(), "コインで時計を開けよう。") << "no row: the Japanese text";
}

TEST_F(StageHintTest, ARetryStartsAgainWithTheFirstHint) {
  Start();
  WatchHintVideo();
  WatchHintVideo();
  // Two videos were watched before this reload, so a hint flag that survived it would make the
  // next one show hints/2.
  Start();
  WatchHintVideo();
  EXPECT_EQ(Picture(), "hints/1");
  EXPECT_EQ(HintText(), "鉢を調べよう。");
}

TEST_F(StageHintTest, WithoutARewardNoHintShowsAndAFailureSwitchesTheLoadingOverlayOff) {
  Start();
  ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
  RunFrames(1);
  ads_->QueueShow(AdKind::kRewarded, Show::ClosedEarly());
  Stage().HintOpen();
  RunFrames(2);
  EXPECT_FALSE(IsOn("HintPanel"));
  EXPECT_FALSE(Stage().hint1);

  // Nothing loaded now: the failure callback runs at once.
  pb::Find<DialogManager>(*engine_)->Loading(true);
  // The overlay was switched on by hand, so finding it off shows that the failure callback did it.
  Stage().HintOpen();
  EXPECT_FALSE(Find("Services/Dialog/Loading").is_active_self());
  EXPECT_FALSE(IsOn("HintPanel"));
  EXPECT_TRUE(TraceOf("hint").empty());
}

}  // namespace
}  // namespace pb
