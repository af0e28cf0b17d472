/*
 * Checks the daily medal reward from the button press to the saved coins, with the real prefabs
 * and ad service on a network whose answers are scripted. A press on the watch button asks for a
 * rewarded video, and its reward raises the day's count, adds 100 coins, stamps the date, redraws
 * the panel and shows the pop-up. Tests put values in the save before Start loads the scene, then
 * queue network outcomes and run frames to deliver them. Results are read from the save, the scene
 * objects and the trace.
 */
#include "services/daily_free_medal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "services/ad_manager.h"
#include "services/data_manager.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

using Load = ScriptedNetwork::LoadOutcome;
using Show = ScriptedNetwork::ShowOutcome;
using Op = ScriptedNetwork::Op;

constexpr const char* kPanel = "Canvas/FreeMedal/Panel";
constexpr const char* kWatch = "Canvas/FreeMedal/Panel/Watch";
constexpr const char* kPop = "Canvas/FreeMedal/Pop";
constexpr const char* kToday = "2026-03-10T09:00:00";  // the fixture's clock

nlohmann::json TestSettings() {
  return {{"ads", {{"sdk_key", std::string(80, 'K') + "abc_09"}, {"banner_unit", "00000000000000b1"},
                   {"interstitial_unit", "00000000000000a1"}, {"rewarded_unit", "00000000000000c1"}}}};
}

// The real free-medal prefab on a plain canvas, as the bonus menu holds it, with the real services
// on a scripted ad network.
class DailyFreeMedalTest : public EngineFixture {
 protected:
  // Configure answers with an error text, so an empty one means the settings were accepted. The
  // scene file names both prefabs, which is why they are copied before any test loads it.
  DailyFreeMedalTest() {
    EXPECT_EQ(AdManager::Configure(TestSettings(), *engine_), "");
    CopyRealContent("prefabs/services.json");
    CopyRealContent("prefabs/free_medal_panel.json");
    WriteContent("scenes/Bonus.json", R"({"objects": [
      {"prefab": "services", "id": "services"},
      {"name": "Canvas", "pos": [540, 960], "size": [1080, 1920], "children": [{"prefab": "free_medal_panel", "id": "fm"}]}]})");
  }

  // The scripted network is moved on by hand, a sixtieth of a second ahead of each engine frame,
  // so that both advance together.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ads_->Update(1.0 / 60.0);
      RunFrames(1);
    }
  }
  void Start(const std::string& scene = "Bonus") {
    LoadScene(scene);
    Frames(2);  // the ad service comes up and asks for a rewarded video
  }
  DailyFreeMedal& medal() { return *engine_->FindComponent<DailyFreeMedal>(); }
  // Closes the pop-up of the last claim, opens the panel and watches one video to its reward.
  void Claim() {
    // Skipped on the first claim, when no pop-up is up yet.
    if (Find(kPop).IsActiveInHierarchy()) Tap(kPop);
    // Each claim uses up one loaded video, so a new load is queued and given a frame to arrive
    // before the press.
    ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
    Frames(1);
    medal().FreeMedal();
    Tap(kWatch);
    // The tap has already asked for the show. Its outcome is queued afterwards, and the next frame
    // brings the reward.
    ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
    Frames(1);
  }
  std::string Picture() { return Find("Canvas/FreeMedal/Panel/Picture").GetComponent<Image>()->sprite.name; }
  std::string PanelCoins() { return Find("Canvas/FreeMedal/Panel/Coins/Value").GetComponent<Text>()->text; }
  // A missing key reads as -1, which keeps "never saved" apart from a saved 0.
  int Saved(const std::string& key) { return save_.LoadInt(key).value_or(-1); }
  // Counts requests to show a video, whether or not a reward followed.
  size_t VideosShown() { return ads_->CallsOf(Op::kShowRewarded).size(); }
};

TEST_F(DailyFreeMedalTest, TheFirstClaimEverPaysOneHundredAndShowsThePopUp) {
  Start();
  medal().FreeMedal();
  EXPECT_TRUE(Find(kPanel).IsActiveInHierarchy());
  EXPECT_EQ(Picture(), "story/free_medal_0");
  EXPECT_EQ(PanelCoins(), "0");
  EXPECT_FALSE(Find(kPop).IsActiveInHierarchy());

  Claim();
  EXPECT_EQ(Saved("daily_free_medal"), 1);
  EXPECT_EQ(Saved("coin"), 100);
  // The reward stamps the full date and time of the fixed clock, not just the day.
  EXPECT_EQ(save_.LoadString("free_medal_daily_check").value_or(""), kToday);
  EXPECT_EQ(Picture(), "story/free_medal_1");
  EXPECT_EQ(PanelCoins(), "100");
  EXPECT_TRUE(Find(kPop).IsActiveInHierarchy());
  EXPECT_FALSE(Find("Services/Dialog/Loading").IsActiveInHierarchy());
  // The size is asserted first because the next line indexes the list.
  ASSERT_EQ(TraceOf("free_medal").size(), 1u);
  EXPECT_EQ(TraceOf("free_medal")[0]["count"], 1);
}

TEST_F(DailyFreeMedalTest, FiveClaimsADayThenASixthPressRequestsNoVideo) {
  save_.SaveInt("coin", 40);
  Start();
  for (int i = 0; i < 5; ++i) Claim();
  EXPECT_EQ(Saved("daily_free_medal"), 5);
  // 40 coins to begin with and five rewards of 100 make 540.
  EXPECT_EQ(Saved("coin"), 540);
  EXPECT_EQ(Picture(), "story/free_medal_5");
  ASSERT_EQ(VideosShown(), 5u);

  Tap(kPop);
  // A video is loaded for the sixth press too, so the refusal can only come from the day's count
  // and not from an empty ad slot.
  ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
  Frames(1);
  Tap(kWatch);
  Frames(2);
  EXPECT_EQ(VideosShown(), 5u);
  EXPECT_EQ(Saved("coin"), 540);
  EXPECT_EQ(Saved("daily_free_medal"), 5);
  // A press over the limit is silent: no failure message is shown.
  EXPECT_FALSE(Find("Services/Dialog/Panel").IsActiveInHierarchy());
  EXPECT_EQ(TraceOf("free_medal").size(), 5u);
}

struct DayCase {
  const char* what;
  const char* last_claim;
  int count_shown;  // picture number after opening the panel
};

TEST_F(DailyFreeMedalTest, TheCountStartsAgainOnAnotherDayOfTheYear) {
  // Only the day of the year counts. 9 March is another day, so 5 drops to 0, while 10 March of
  // 2025 and of 2026 are the same day and the 5 stays. A text that cannot be read counts as
  // another day.
  const DayCase cases[] = {
      {"yesterday", "2026-03-09T23:59:59", 0},
      {"earlier today", "2026-03-10T00:00:00", 5},
      {"the same day a year before", "2025-03-10T18:00:00", 5},
      {"a text that is not a date", "10/03/2026 09:00", 0},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.what);
    MakeEngine();
    save_.SaveInt("daily_free_medal", 5);
    save_.SaveString("free_medal_daily_check", c.last_claim);
    Start();
    medal().FreeMedal();
    EXPECT_EQ(Picture(), "story/free_medal_" + std::to_string(c.count_shown));
    // Opening the panel already writes the reset count to the save, but the date stays as it was.
    EXPECT_EQ(Saved("daily_free_medal"), c.count_shown);
    EXPECT_EQ(save_.LoadString("free_medal_daily_check").value_or(""), c.last_claim);  // until the next reward
  }
}

TEST_F(DailyFreeMedalTest, ANewDayLetsTheSixthClaimThroughWithoutOpeningThePanelFirst) {
  save_.SaveInt("daily_free_medal", 5);
  save_.SaveString("free_medal_daily_check", "2026-03-09T10:00:00");
  Start();
  ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
  Frames(1);
  // Called directly, without FreeMedal before it, so the day check has to happen here as well. The
  // old count of 5 becomes 0 before the limit is applied, and with no reward delivered yet it is
  // still 0 below.
  medal().GetFreeMedal();
  EXPECT_EQ(Saved("daily_free_medal"), 0);
  EXPECT_EQ(VideosShown(), 1u);
}

TEST_F(DailyFreeMedalTest, InEnglishThePanelShowsThePictureSixPlacesOn) {
  Start();
  Claim();
  // The language changes between two claims without a scene load, so the picture has to be chosen
  // anew at each redraw. The count of 1 carries over.
  GameState::Of(*engine_).test_language = kLanguageEnglish;
  medal().FreeMedal();
  EXPECT_EQ(Picture(), "story/free_medal_en_1");
  Claim();
  EXPECT_EQ(Picture(), "story/free_medal_en_2");
  EXPECT_EQ(Saved("coin"), 200);
}

TEST_F(DailyFreeMedalTest, WithNoVideoReadyNothingIsSavedAndTheOverlayGoesOff) {
  Start();
  medal().FreeMedal();
  Tap(kWatch);
  // Neither opening the panel nor the failed press may create a key, so absence is checked and not
  // a value of 0.
  EXPECT_FALSE(save_.HasKey("daily_free_medal"));
  EXPECT_FALSE(save_.HasKey("coin"));
  EXPECT_FALSE(Find("Services/Dialog/Loading").IsActiveInHierarchy());
  EXPECT_EQ(Find("Services/Dialog/Panel/Message").GetComponent<Text>()->text, AdManager::kRewardedFailedMessage);
}

TEST_F(DailyFreeMedalTest, OnlyAMenuThatAsksForItHasItsStartRunAgainAfterThePayAndBeforeTheRedraw) {
  Start();
  int menu_starts = 0;
  std::string panel_coins_then;
  int saved_coins_then = 0;
  // The callback notes what it finds when it runs. On the second claim the save already holds 200
  // while the panel still says 100, which places the call between the pay and the redraw.
  medal().SetMenuStart([&] {
    ++menu_starts;
    panel_coins_then = PanelCoins();
    saved_coins_then = Saved("coin");
  });
  Claim();
  EXPECT_EQ(menu_starts, 0);
  medal().reruns_menu_start = true;
  Claim();
  EXPECT_EQ(menu_starts, 1);
  EXPECT_EQ(saved_coins_then, 200);
  EXPECT_EQ(panel_coins_then, "100");
  EXPECT_EQ(PanelCoins(), "200");
}

TEST_F(DailyFreeMedalTest, InTheStorySelectARewardRunsTheScreensStartSetUpAgain) {
  CopyRealContent("scenes/StorySelect.json");
  save_.SaveInt("coin", 30);
  save_.SaveIntArray("clear_stage", {1, 2, 3});
  Start("StorySelect");
  // Leaves the first page, so that "1/2" at the end proves the start set-up ran again.
  Tap("Canvas/CharaList/Next");
  Tap("Canvas/CharaList/FreeMedalButton");
  ASSERT_TRUE(Find(kPanel).IsActiveInHierarchy());
  ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
  Frames(1);
  Tap(kWatch);
  ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
  Frames(1);
  // The 30 saved coins plus the reward of 100.
  EXPECT_EQ(Find("Canvas/Coins/Value").GetComponent<Text>()->text, "130");
  EXPECT_EQ(Find("Canvas/CharaList/Page").GetComponent<Text>()->text, "1/2");  // back on the first page
  EXPECT_EQ(PanelCoins(), "130");
  EXPECT_TRUE(Find(kPop).IsActiveInHierarchy());
}

}  // namespace
}  // namespace pb
