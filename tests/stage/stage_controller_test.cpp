// The stage controller: start step, clear, game over, clear flags and the stage's buttons.
#include <gtest/gtest.h>

#include "platform/engine/image.h"
#include "platform/engine/random.h"
#include "services/data_manager.h"
#include "services/game_save.h"
#include "stage/stage_scene_fixture.h"
#include "services/game_services.h"
#include "support/test_name.h"

namespace pb {
namespace {

// The first draw of Range(0, 100) that an engine seeded with `seed` makes.
int FirstDraw(uint64_t seed) {
  // Repeats the engine's random sequence from the same seed. The prediction holds only while
  // nothing in the scene draws a number before the call being tested.
  Random random(seed);
  return random.Range(0, 100);
}

class StageControllerTest : public StageSceneFixture {
 protected:
  std::string SpriteOf(const std::string& path) { return Find(path).GetComponent<Image>()->sprite.name; }
  std::string TextOf(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
  // Keeps only the "start" lines, so a load counts as soon as it is requested, even if the scene
  // never finishes loading during the test.
  std::vector<std::string> SceneLoadsStarted() const {
    std::vector<std::string> names;
    for (const auto& line : TraceOf("scene_load"))
      if (line["action"] == "start") names.push_back(line["name"]);
    return names;
  }
  // The seed has to be in the config before the engine is made. Since the engine is new, GameState
  // values are to be set after this call, not before.
  void StartWithSeed(uint64_t seed, const std::string& controller_fields = "{}") {
    config_.seed = seed;
    MakeEngine();
    LoadStage("", controller_fields);
    RunFrames(1);
  }
};

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

TEST_F(StageControllerTest, StartPlaysTheStageMusicAndShowsTheSoundSwitchAsSaved) {
  // Saved before the stage loads, because the picture of the switch is chosen at the start.
  save_.SaveFloat(save_keys::kBgm, 0);
  LoadStage("", R"({"bgm_num": 4})");
  RunFrames(1);
  ASSERT_FALSE(TraceOf("bgm").empty());
  EXPECT_EQ(TraceOf("bgm").front()["num"], 4);
  EXPECT_EQ(SpriteOf("Sound"), "ui/off");
  EXPECT_EQ(Stage().mcontroller.Get(), &Box());
}

TEST_F(StageControllerTest, TheBonusObjectShowsOnlyWithAll24StagesCleared) {
  // 23 is one short of the full set and 24 completes it, so the limit is tested from both sides
  // with the same scene.
  for (int cleared : {23, 24}) {
    std::vector<int> stages;
    for (int n = 1; n <= cleared; ++n) stages.push_back(n);
    save_.SaveIntArray(save_keys::kClearStage, stages);
    LoadStage();
    RunFrames(1);
    EXPECT_EQ(Find("Bonus").is_active_self(), cleared == 24) << cleared << " stages cleared";
  }
}

TEST_F(StageControllerTest, TheVeryFirstStageStartShowsTheTutorialAndMutesEffectsForASecond) {
  // Has to be set before LoadStage, as the stage decides about the tutorial when it starts.
  has_seen_tutorial_ = false;
  LoadStage();
  RunFrames(1);
  EXPECT_TRUE(Find("Tutorial").is_active_self());
  EXPECT_EQ(save_.LoadInt(save_keys::kTutorial), 0);
  auto volumes = TraceOf("volume");
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.back()["kind"], "se");
  EXPECT_EQ(volumes.back()["percent"], 0.0);
  // The effects were muted to 0 percent at the start. After one second, plus a frame for the timer
  // to fire, the last volume line must be back at the saved 100.
  RunSeconds(1.0);
  RunFrames(1);
  volumes = TraceOf("volume");
  EXPECT_EQ(volumes.back()["percent"], 100.0) << "the saved \"se\" comes back after a second";

  // The next start (any stage) has seen it.
  LoadStage();
  RunFrames(1);
  EXPECT_FALSE(Find("Tutorial").is_active_self());
}

TEST_F(StageControllerTest, AStageSceneEnteredDirectlyTakesItsNumberFromTheSceneName) {
  // The file name carries the stage number, so "Door" can only be found if the stage took the 7
  // from its scene name.
  WriteContent("text/stage_text_7.csv", "扉,門,Door\n");
  LoadStage("", "{}", "Stage7");
  EXPECT_EQ(GameState::Of(*engine_).now_stage, 7);
  GameState::Of(*engine_).test_language = kLanguageEnglish;
  EXPECT_EQ(Stage().TranslateText("扉"), "Door");

  // A number that is already set must not take precedence, or stage 7 would run with the texts of
  // stage 3.
  GameState::Of(*engine_).now_stage = 3;  // left over from the stage played before
  LoadStage("", "{}", "Stage7");
  EXPECT_EQ(GameState::Of(*engine_).now_stage, 7) << "the scene's own number wins";
}

// ---------------------------------------------------------------------------------------------
// Clear
// ---------------------------------------------------------------------------------------------

TEST_F(StageControllerTest, AFirstClearRecordsTheStageAndSendsTheAnalyticsEvent) {
  // The clear is recorded under this number: 7 goes into the saved list and into the event name
  // "StageClear7".
  GameState::Of(*engine_).now_stage = 7;
  WriteContent("text/stage_text_common.csv", "クリア！,過關！,Cleared!\n");
  GameState::Of(*engine_).test_language = kLanguageChinese;
  LoadStage();
  RunFrames(1);
  Stage().Clear();
  EXPECT_EQ(save_.LoadIntArray(save_keys::kClearStage), std::vector<int>{7});
  EXPECT_EQ(analytics_.events, std::vector<std::string>{"StageClear7"});
  EXPECT_TRUE(Find("Clear").is_active_self());
  EXPECT_EQ(TextOf("Clear/Text"), "過關！");
  EXPECT_EQ(SeNumbers(), std::vector<int>{1});
}

TEST_F(StageControllerTest, ClearingAClearedStageAddsNothingButStillShowsTheClearAndDecidesTheAd) {
  GameState::Of(*engine_).now_stage = 2;
  // Deliberately not in ascending order: the list must come back as {5, 2}, neither sorted nor
  // given a second 2.
  save_.SaveIntArray(save_keys::kClearStage, {5, 2});
  // At 2 the interstitial is certain, so the one request expected below does not depend on the
  // seed.
  GameState::Of(*engine_).ad_probability = 2;
  LoadStage();
  RunFrames(1);
  Stage().Clear();
  EXPECT_EQ(save_.LoadIntArray(save_keys::kClearStage), (std::vector<int>{5, 2}));
  EXPECT_TRUE(analytics_.events.empty());
  EXPECT_TRUE(Find("Clear").is_active_self());
  EXPECT_EQ(InterstitialRequests(), 1u);
}

// Music number 2 selects clear sound 67 in place of the usual 1.
TEST_F(StageControllerTest, TheStageWithMusic2PlaysTheOtherClearSound) {
  LoadStage("", R"({"bgm_num": 2})");
  RunFrames(1);
  Stage().Clear();
  EXPECT_EQ(SeNumbers(), std::vector<int>{67});
}

// Clears in a row without an interstitial: 30 % at the first, 70 % at the second, always at the
// third; any other count draws nothing and asks for nothing.
TEST_F(StageControllerTest, TheInterstitialAtAClearFollowsTheDrawAndTheClearsWithoutOne) {
  // Which outcomes (no ad, ad) the seeds gave at ad_probability 0 and 1.
  std::vector<std::vector<bool>> has_seen(2, std::vector<bool>(2, false));
  for (int probability : {0, 1, 2, 3}) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      // A new engine for every combination, so that the draw made by Clear is the first one and
      // FirstDraw can predict it.
      StartWithSeed(seed);
      GameState::Of(*engine_).ad_probability = probability;
      Stage().Clear();
      const int r = FirstDraw(seed);
      bool wants_ad = false;
      int next = probability;
      // The ad is wanted for draws 0 to 29: a draw of 29 requests it and resets the count to 0,
      // while 30 does not and moves the count on to 1.
      if (probability == 0) wants_ad = r < 30, next = wants_ad ? 0 : 1;
      if (probability == 1) wants_ad = r < 70, next = wants_ad ? 0 : 2;
      if (probability == 2) wants_ad = true, next = 0;
      if (probability == 0 || probability == 1) has_seen[probability][wants_ad ? 1 : 0] = true;
      EXPECT_EQ(InterstitialRequests(), wants_ad ? 1u : 0u) << "ad_probability " << probability << ", draw " << r;
      EXPECT_EQ(GameState::Of(*engine_).ad_probability, next) << "ad_probability " << probability << ", draw " << r;
    }
  }
  // Without this, seeds that all fell on one side of the limit would leave the other outcome
  // untested and still pass.
  for (int p : {0, 1})
    EXPECT_TRUE(has_seen[p][0] && has_seen[p][1]) << "the seeds cover both outcomes at ad_probability " << p;
}

// ---------------------------------------------------------------------------------------------
// Game over
// ---------------------------------------------------------------------------------------------

TEST_F(StageControllerTest, GameOverZeroShowsTheDefaultTextAndKeepsThePicture) {
  LoadStage();
  RunFrames(1);
  Stage().GameOver(0);
  EXPECT_TRUE(Stage().gameover);
  EXPECT_TRUE(Find("GameOver").is_active_self());
  EXPECT_EQ(TextOf("GameOver/Text"), "おわり");
  EXPECT_EQ(SpriteOf("GameOver/Picture"), "end/default");
  EXPECT_EQ(SeNumbers(), std::vector<int>{3});
  EXPECT_EQ(TraceOf("game_over").back()["num"], 0);
}

TEST_F(StageControllerTest, NumberedGameOversShowTheirOwnTextAndPicture) {
  LoadStage();
  RunFrames(1);
  // Endings are counted from 1, so 2 picks the second text and the second picture. Calling again
  // with 3 replaces both even though the game is already over.
  Stage().GameOver(2);
  EXPECT_EQ(TextOf("GameOver/Text"), "おわり2");
  EXPECT_EQ(SpriteOf("GameOver/Picture"), "end/2");
  Stage().GameOver(3);
  EXPECT_EQ(TextOf("GameOver/Text"), "おわり3");
  EXPECT_EQ(SpriteOf("GameOver/Picture"), "end/3");
}

TEST_F(StageControllerTest, AGameOverWithoutItsEndingIsAnErrorNamingTheList) {
  LoadStage();
  RunFrames(1);
  try {
    // The fixture's list has three texts, so 4 is the first number without one. The message has to
    // name the object and the component as well as the list, so that the faulty stage data can be
    // found.
    Stage().GameOver(4);
    FAIL() << "expected a stage data error";
  } catch (const GameDataError& e) {
    EXPECT_NE(std::string(e.what()).find("gameover_texts has 3 entries"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("GC: StageController"), std::string::npos) << e.what();
  }
}

TEST_F(StageControllerTest, TheInterstitialAtAGameOverFollowsASixtyPercentDrawOnly) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    StartWithSeed(seed);
    // At a clear this count would mean a 70 % chance. Here a draw of 65 must not request an ad,
    // which shows that the fixed limit of 60 is used and the count is not.
    GameState::Of(*engine_).ad_probability = 1;
    Stage().GameOver(1);
    EXPECT_EQ(InterstitialRequests(), FirstDraw(seed) < 60 ? 1u : 0u) << "seed " << seed;
    EXPECT_EQ(GameState::Of(*engine_).ad_probability, 1) << "a game over leaves the clear count alone";
  }
}

// ---------------------------------------------------------------------------------------------
// Clear flags, message wait
// ---------------------------------------------------------------------------------------------

TEST_F(StageControllerTest, TheChimePlaysOnTheClearFlagThatReachesTheCountOnly) {
  LoadStage("", R"({"clear_count": 3})");
  RunFrames(1);
  // Flags 1 and 2 are silent, flag 3 reaches the count and chimes, and flags 4 and 5 add no
  // further sound although ccount goes on to 5.
  for (int flag = 1; flag <= 5; ++flag) {
    Stage().GetClearFlg();
    EXPECT_EQ(SeNumbers().size(), flag >= 3 ? 1u : 0u) << "after flag " << flag;
  }
  EXPECT_EQ(SeNumbers(), std::vector<int>{2});
  EXPECT_EQ(Stage().ccount, 5);
}

TEST_F(StageControllerTest, MessageWaitIsTrueWhileTheBoxIsOpen) {
  LoadStage();
  RunFrames(1);
  EXPECT_FALSE(Stage().MessageWait());
  Box().SetMessage("あ", "");
  EXPECT_TRUE(Stage().MessageWait());
  CloseBox();
  EXPECT_FALSE(Stage().MessageWait());
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

struct NextStageCase {
  int now_stage;
  int stage_count;
  const char* scene;
  int now_stage_after;
};

class GoNextStage : public StageControllerTest, public ::testing::WithParamInterface<NextStageCase> {};

TEST_P(GoNextStage, LeadsToTheNextStageOrTheEnding) {
  GameState::Of(*engine_).now_stage = GetParam().now_stage;
  GameState::Of(*engine_).stage_count = GetParam().stage_count;
  LoadStage();
  RunFrames(1);
  Stage().GoNextStage();
  EXPECT_EQ(SceneLoadsStarted(), std::vector<std::string>{GetParam().scene});
  EXPECT_EQ(GameState::Of(*engine_).now_stage, GetParam().now_stage_after);
}

// The last stage, 24 of 24, leads to the ending. With a count of 0, any stage number is already
// past the end, so stage 1 goes there as well.
INSTANTIATE_TEST_SUITE_P(StageNumbers, GoNextStage,
                         ::testing::Values(NextStageCase{23, 24, "Stage24", 24}, NextStageCase{24, 24, "Ending", 24},
                                           NextStageCase{7, 24, "Stage8", 8},
                                           NextStageCase{1, 0, "Ending", 1}),  // entered without a menu
    [](const auto& info) { return "Stage" + std::to_string(info.param.now_stage) + "Of" + std::to_string(info.param.stage_count); });

TEST_F(StageControllerTest, RetryReloadsTheStageAndBackGoesToTheStageSelect) {
  GameState::Of(*engine_).now_stage = 5;
  LoadStage();
  RunFrames(1);
  // Both loads are requested without running a frame in between. Retry builds "Stage5" from the
  // current number, and the trace shows the two requests in order.
  Stage().Retry();
  Stage().GoSelectScene();
  EXPECT_EQ(SceneLoadsStarted(), (std::vector<std::string>{"Stage5", "StageSelect"}));
}

struct SoundCase {
  float bgm_before;
  float after;
  const char* picture;
};

class SoundOnOff : public StageControllerTest, public ::testing::WithParamInterface<SoundCase> {};

// Any value above 0 counts as on, so 60 is switched to 0 just as 100 is. Switching on sets 100 and
// does not bring back an earlier level. "se" follows the new "bgm" value, so the two end up equal.
TEST_P(SoundOnOff, SwitchesBothVolumesAndThePicture) {
  save_.SaveFloat(save_keys::kBgm, GetParam().bgm_before);
  LoadStage();
  RunFrames(1);
  Stage().SoundOnOff();
  EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), GetParam().after);
  EXPECT_EQ(save_.LoadFloat(save_keys::kSe), GetParam().after);
  EXPECT_EQ(SpriteOf("Sound"), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(BothWays, SoundOnOff,
                         ::testing::Values(SoundCase{100, 0, "ui/off"}, SoundCase{0, 100, "ui/on"},
                                           SoundCase{60, 0, "ui/off"}),
    [](const auto& info) { return "From" + std::to_string(static_cast<int>(info.param.bgm_before)) + "To" + std::to_string(static_cast<int>(info.param.after)); });

TEST_F(StageControllerTest, InfoLinkOpensThePrivacyPolicyOfTheSettings) {
  WriteContent("settings.json", R"({"boot_scene": "Boot", "privacy_policy_url": "https://example.com/privacy"})");
  LoadStage();
  RunFrames(1);
  Stage().InfoLink();
  EXPECT_EQ(web_.urls, std::vector<std::string>{"https://example.com/privacy"});
}

TEST_F(StageControllerTest, InfoLinkWithoutTheSettingNamesTheFileAndTheKey) {
  // The settings file exists and lacks only the one key, so the error must name both the file and
  // the key, and no page may be opened.
  WriteContent("settings.json", R"({"boot_scene": "Boot"})");
  LoadStage();
  RunFrames(1);
  try {
    Stage().InfoLink();
    FAIL() << "expected an error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json: privacy_policy_url"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(web_.urls.empty());
}

}  // namespace
}  // namespace pb
