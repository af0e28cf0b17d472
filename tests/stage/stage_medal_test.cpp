// The daily medal: where and whether it lies, plain or rare and its worth, the pick-up, the
// pay-out at the clear with its texts in three languages, and the doubling by rewarded videos.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/random.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "stage/stage_scene_fixture.h"

namespace pb {
namespace {

using Load = ScriptedNetwork::LoadOutcome;
using Show = ScriptedNetwork::ShowOutcome;

const char* const kMedalObjects = R"(
  {"name": "Spot0", "id": "spot0", "active": false, "pos": [200, 300], "size": [100, 100], "components": [{"type": "Image"}]},
  {"name": "Spot1", "id": "spot1", "active": false, "pos": [500, 300], "size": [100, 100], "components": [{"type": "Image"}]},
  {"name": "Spot2", "id": "spot2", "active": false, "pos": [800, 300], "size": [100, 100], "components": [{"type": "Image"}]},
  {"name": "Medal", "id": "medal", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
  {"name": "AdBonus", "id": "ad_bonus", "active": false, "pos": [540, 900], "size": [400, 150],
   "components": [{"type": "Image"}, {"type": "Button", "on_click": [{"target": "#gc", "call": "StageController.AdBonus"}]}],
   "children": [{"name": "Badge", "id": "badge", "components": [{"type": "Image", "raycast": false}]},
                {"name": "Offer", "id": "offer", "components": [{"type": "Text"}]}]})";

// English pictures start at index 5 and the others at index 0, each followed by the doublings used
// today: English with 1 used takes 5 + 1 = 6, "f/en1", and Chinese with 2 used takes "f/2".
const char* const kMedalFields = R"({
  "coins": ["#spot0", "#spot1", "#spot2"], "medal_sprite": ["m/plain", "m/rare"], "medal": "#medal",
  "medal_txt": "#offer", "free_img": "#badge", "ad_bonus_btn": "#ad_bonus",
  "free_sprites": ["f/0", "f/1", "f/2", "f/3", "f/unused", "f/en0", "f/en1", "f/en2", "f/en3"]})";

// Days are compared by date while the times differ on purpose. The tests expect the fixture's
// clock to stand on the date of kToday until they move it.
constexpr const char* kToday = "2026-03-10T09:00:00";
constexpr const char* kYesterday = "2026-03-09T21:00:00";
constexpr const char* kTomorrow = "2026-03-11T09:00:00";

std::vector<int> AllStages() {
  std::vector<int> stages(24);
  std::iota(stages.begin(), stages.end(), 1);
  return stages;
}

class StageMedalTest : public StageSceneFixture {
 protected:
  // A medal lies only once all 24 stages are cleared, so this is the default, and the test for
  // fewer stages overwrites it.
  StageMedalTest() { save_.SaveIntArray(save_keys::kClearStage, AllStages()); }

  // Loads the stage scene as stage `stage` and runs its start with the random generator at `seed`.
  void Start(int stage = 12, uint64_t seed = 1) {
    // Seeding comes after the load and before the first frame, so the controller's start makes the
    // first two draws from the seed: the place, then plain or rare. Moving the seed would break
    // the tests that pick a seed for its draws.
    GameState::Of(*engine_).now_stage = stage;
    LoadStage(kMedalObjects, kMedalFields);
    engine_->random().Seed(seed);
    RunFrames(1);
  }
  // The medal place that is on, or "" for none.
  std::string ShownPlace() {
    // Names are joined, so two places on at once give a string of ten characters, which the test
    // for a single place rejects.
    std::string shown;
    for (const char* place : {"Spot0", "Spot1", "Spot2"})
      if (Find(place).is_active_self()) shown += place;
    return shown;
  }
  // Expects exactly one placement in the trace. A test that starts the stage repeatedly has to
  // clear trace_lines_ before each start it checks.
  bool IsRare() {
    auto placed = TraceOf("medal_placed");
    EXPECT_EQ(placed.size(), 1u);
    return !placed.empty() && placed.back()["kind"] == "rare";
  }
  // Stamps the list with the current day as well, since a start that finds an older stamp would
  // empty it.
  void Today(std::vector<int> stages) {
    save_.SaveIntArray(save_keys::kDailyCoin, stages);
    save_.SaveString(save_keys::kDailyCheck, kToday);
  }
  // Needs a medal on show, because the name of the shown place is what gets tapped.
  void PickUp() { Tap(ShownPlace()); }
  void PickUpAndClear() {
    PickUp();
    Stage().Clear();
  }
  int Coins() { return LoadIntOr(save_, save_keys::kCoin, 0); }
  std::string PanelText() { return Find("Medal/Text").GetComponent<Text>()->text; }
  std::string OfferText() { return Find("AdBonus/Offer").GetComponent<Text>()->text; }
  std::string OfferPicture() { return Find("AdBonus/Badge").GetComponent<Image>()->sprite.name; }
  bool IsOverlayOn() { return Find("Services/Dialog/Loading").is_active_self(); }
  // Lets the rewarded video that the ad service is loading arrive.
  void VideoReady() {
    RunFrames(1);
    ads_->QueueLoad(AdKind::kRewarded, Load::Loaded());
    RunFrames(1);
  }
  // Presses the doubling button with a video ready that pays.
  void WatchDoublingVideo() {
    // Calls the controller directly instead of tapping, so it also works after the first doubling
    // has hidden the button.
    VideoReady();
    ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
    Stage().AdBonus();
    RunFrames(2);
  }
  size_t DoublingRequests() const { return TraceOf("doubling_requested").size(); }
};

// ---- where and whether the medal lies ----

TEST_F(StageMedalTest, BeforeAll24StagesAreClearedNoMedalLiesWhateverTheDayListsHold) {
  // None and one too few: 23 is the highest count that must still give no medal.
  for (size_t cleared : {0u, 23u}) {
    SCOPED_TRACE(std::to_string(cleared) + " stages cleared");
    std::vector<int> stages = AllStages();
    stages.resize(cleared);
    save_.SaveIntArray(save_keys::kClearStage, stages);
    // Five credited stages of the group would make a rare medal certain for stage 12, so the
    // missing clears have to outweigh the day lists.
    Today({7, 8, 9, 10, 11});
    Start();
    EXPECT_EQ(ShownPlace(), "");
    EXPECT_TRUE(TraceOf("medal_placed").empty());
    EXPECT_FALSE(Stage().get_coin);
  }
}

TEST_F(StageMedalTest, WithAll24ClearedOnePlaceChosenAtRandomShowsTheMedalAndTheOthersAreOff) {
  std::set<std::string> seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Start(12, seed);
    const std::string place = ShownPlace();
    // A place name such as "Spot0" has five characters, so this length means exactly one place is
    // on.
    ASSERT_EQ(place.size(), 5u) << "exactly one place, got \"" << place << "\"";
    seen.insert(place);
    EXPECT_EQ(Stage().coin.Get(), &Find(place));
    // The scene gives the places only an Image, so the Button found here was added at the start.
    EXPECT_FALSE(Find(place).GetComponent<Button>()->transition) << "no press feedback";
    trace_lines_.clear();
  }
  // The seeds are fixed, so whether all three places turn up within twelve starts does not vary
  // from run to run.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(StageMedalTest, AStageCreditedTodayShowsNoMedalUntilTheNextDay) {
  // Stage 12 is both the credited stage and the default of Start().
  Today({12});
  Start();
  EXPECT_EQ(ShownPlace(), "");
  EXPECT_EQ(Stage().daily_coin, 1);

  // Only the clock moves. The saved list still holds 12, so the medal returns because the start
  // notices the new day.
  clock_.Fix(*LocalDateTime::Parse(kTomorrow));
  trace_lines_.clear();
  Start();
  EXPECT_NE(ShownPlace(), "");
  EXPECT_EQ(Stage().daily_coin, 0);
}

TEST_F(StageMedalTest, TheFirstStartOfANewDayEmptiesBothListsAndStampsTheDay) {
  // Yesterday's list includes stage 12 itself, so the medal shown at the end proves that the lists
  // are emptied before the place is decided.
  save_.SaveIntArray(save_keys::kDailyCoin, {7, 8, 12});
  save_.SaveIntArray(save_keys::kRareDailyCoin, {8});
  save_.SaveString(save_keys::kDailyCheck, kYesterday);
  Start();
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kDailyCoin), std::vector<int>{});
  // A missing key would also read as an empty list, so this checks that the list was written back
  // empty and not just absent.
  EXPECT_TRUE(save_.HasKey(save_keys::kRareDailyCoin));
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kRareDailyCoin), std::vector<int>{});
  EXPECT_EQ(LoadStringOr(save_, save_keys::kDailyCheck, "").substr(0, 10), "2026-03-10");
  EXPECT_NE(ShownPlace(), "");
}

TEST_F(StageMedalTest, TheDayStampFollowsEveryStartOnlyUntilTheFirstMedalIsCredited) {
  Start();
  EXPECT_TRUE(save_.HasKey(save_keys::kDailyCheck)) << "an empty list: stamped";
  Today({3});
  // Replaces the stamp from Today() with another time on the same day. With a credited stage in
  // the list the start must leave it, so an unchanged 01:00 shows that nothing was stamped again.
  save_.SaveString(save_keys::kDailyCheck, "2026-03-10T01:00:00");
  Start();
  EXPECT_EQ(LoadStringOr(save_, save_keys::kDailyCheck, ""), "2026-03-10T01:00:00");
}

// ---- plain or rare, and the worth ----

// The chance by the number k of the group's other stages credited today is 5, 10, 15, 25, 40 %: with
// the draw just below the chance the medal is rare, at the chance it is plain. With all five
// credited it is rare whatever the draw.
TEST_F(StageMedalTest, TheRareChanceGrowsWithTheGroupsStagesCreditedTodayAndIsCertainAtFive) {
  const int chance[] = {5, 10, 15, 25, 40};
  // Stage 12 belongs to the group 7 to 12, and these are its five other stages.
  const std::vector<int> others = {7, 8, 9, 10, 11};
  // A seed whose rare draw (the second draw, after the place) is exactly `r`.
  auto seed_drawing = [](int r) {
    // Replays the controller's two draws for seed 1, 2, 3 and so on until the second one is r.
    // There is no upper limit, so r must lie in 0 to 99. If the order or ranges of the
    // controller's draws change, these two calls must change with them.
    for (uint64_t seed = 1;; ++seed) {
      Random rng(seed);
      rng.Range(0, 3);
      if (rng.Range(0, 100) == r) return seed;
    }
  };
  for (int k = 0; k <= 5; ++k) {
    const std::vector<int> credited(others.begin(), others.begin() + k);
    // For k = 2 the chance is 15, so draw 14 must be rare and draw 15 plain. For k = 5 only 99 is
    // tried, the highest draw and so the least likely to be rare.
    const int below = k < 5 ? chance[k] - 1 : 99;
    for (int r : k < 5 ? std::vector<int>{below, chance[k]} : std::vector<int>{99}) {
      SCOPED_TRACE("k " + std::to_string(k) + ", draw " + std::to_string(r));
      Today(credited);
      // Leaves only this start's placement in the trace, as IsRare() expects.
      trace_lines_.clear();
      Start(12, seed_drawing(r));
      EXPECT_EQ(IsRare(), r == below);
      EXPECT_EQ(Stage().rare_medal, r == below);
    }
  }
}

TEST_F(StageMedalTest, AfterARareMedalInTheGroupTodayItsOtherStagesShowOnlyPlainMedals) {
  // With all five others credited the medal would be certain to be rare, so only the rare medal of
  // stage 9 can make it plain.
  Today({7, 8, 9, 10, 11});
  save_.SaveIntArray(save_keys::kRareDailyCoin, {9});
  Start();
  EXPECT_FALSE(IsRare());
  EXPECT_EQ(Stage().get_coin_count, 20);
  EXPECT_EQ(Find(ShownPlace()).GetComponent<Image>()->sprite.name, "m/plain");
}

TEST_F(StageMedalTest, ARareMedalIsWorth50100200Or400ByTheDaysRareMedalsAndAPlainOne20) {
  struct Case {
    std::vector<int> rare_today;
    int worth;
  };
  // None of these stages lies in the group 7 to 12. They raise the worth without ruling out a rare
  // medal on stage 12.
  const Case cases[] = {{{}, 50}, {{1}, 100}, {{1, 13}, 200}, {{1, 13, 24}, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rare_today.size()) + " rare medals today");
    Today({7, 8, 9, 10, 11});  // certain to be rare
    save_.SaveIntArray(save_keys::kRareDailyCoin, c.rare_today);
    trace_lines_.clear();
    Start();
    ASSERT_TRUE(IsRare());
    EXPECT_EQ(Stage().get_coin_count, c.worth);
    EXPECT_EQ(TraceOf("medal_placed").back()["worth"], c.worth);
    EXPECT_EQ(Find(ShownPlace()).GetComponent<Image>()->sprite.name, "m/rare");
  }
}

TEST_F(StageMedalTest, TheRareMedalsOfADayAreWorthMoreOneAfterTheOther) {
  // The sixth stage of each group with the other five credited: four rare medals in a row.
  std::vector<int> credited;
  // For group_end 12 this adds 7 to 11. The four rounds credit 20 stages and leave out 6, 12, 18
  // and 24, the ones played below.
  for (int group_end : {6, 12, 18, 24})
    for (int s = group_end - 5; s < group_end; ++s) credited.push_back(s);
  Today(credited);
  std::vector<int> worths;
  for (int stage : {6, 12, 18, 24}) {
    // Each start reads the rare list that the clear before it saved, which is what lifts the worth
    // from 50 to 100, 200 and 400.
    Start(stage);
    PickUpAndClear();
    worths.push_back(Stage().get_coin_count);
  }
  EXPECT_EQ(worths, (std::vector<int>{50, 100, 200, 400}));
  // 50 + 100 + 200 + 400, starting from no coins.
  EXPECT_EQ(Coins(), 750);
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kRareDailyCoin), (std::vector<int>{6, 12, 18, 24}));
}

// ---- pick-up and pay-out ----

TEST_F(StageMedalTest, TheTapPicksTheMedalUpWithSe19AndSavesNothing) {
  Start();
  // Counted after the start, which saves the day stamp itself, so only writes caused by the tap
  // would show.
  const size_t saves = TraceOf("save").size();
  PickUp();
  EXPECT_TRUE(Stage().get_coin);
  EXPECT_EQ(ShownPlace(), "");
  EXPECT_EQ(SeNumbers(), std::vector<int>{19});
  EXPECT_EQ(TraceOf("medal_picked").size(), 1u);
  EXPECT_EQ(TraceOf("save").size(), saves);
}

TEST_F(StageMedalTest, APickedUpMedalIsLostByAGameOverAndLiesAgainOnRetry) {
  Start();
  PickUp();
  Stage().GameOver(0);
  RunFrames(1);
  EXPECT_FALSE(save_.HasKey(save_keys::kCoin));
  // The stage was not credited, and that is why the next start may place its medal again.
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kDailyCoin), std::vector<int>{});
  trace_lines_.clear();
  Start(12, 7);
  EXPECT_NE(ShownPlace(), "");
  EXPECT_FALSE(Stage().get_coin);
}

TEST_F(StageMedalTest, AClearWithoutThePickUpPaysNothingAndShowsNoPanel) {
  Start();
  Stage().Clear();
  EXPECT_FALSE(save_.HasKey(save_keys::kCoin));
  EXPECT_FALSE(Find("Medal").is_active_self());
  EXPECT_FALSE(Find("AdBonus").is_active_self());
}

TEST_F(StageMedalTest, TheClearPaysTheWorthRecordsTheStageAndShowsThePanelAndTheOffer) {
  // Coins already owned show that the clear adds to the balance: 100 + 50 = 150.
  save_.SaveInt(save_keys::kCoin, 100);
  Today({7, 8, 9, 10, 11});
  Start();  // rare, worth 50
  PickUpAndClear();
  EXPECT_EQ(Coins(), 150);
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kDailyCoin), (std::vector<int>{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kRareDailyCoin), std::vector<int>{12});
  EXPECT_TRUE(Find("Medal").is_active_self());
  EXPECT_TRUE(Find("AdBonus").is_active_self());
  EXPECT_EQ(PanelText(), "メダル50枚をゲットしました。");
  ASSERT_EQ(TraceOf("medals_paid").size(), 1u);
  EXPECT_EQ(TraceOf("medals_paid")[0]["amount"], 50);

  // In this order: "coin", "daily_coin", "rare_daily_coin", then the clear's "clear_stage".
  std::vector<std::string> keys;
  for (const auto& line : TraceOf("save")) keys.push_back(line["key"]);
  const std::vector<std::string> tail(keys.end() - 3, keys.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"coin", "daily_coin", "rare_daily_coin"}));

  Stage().Clear();
  EXPECT_EQ(Coins(), 150) << "a second clear of the same attempt pays nothing more";
}

TEST_F(StageMedalTest, ThePanelTheOfferAndItsPictureFollowTheLanguageAndTheDaysDoublings) {
  struct Case {
    int language;
    int doublings_used;
    const char* check_day;
    const char* panel;
    const char* offer;
    const char* picture;
  };
  // The fifth case has used all three doublings, but yesterday, so its picture goes back to the
  // one for 0. Language 7 is none of the three and falls back to the Japanese texts and pictures.
  const Case cases[] = {
      {kLanguageJapanese, 0, kToday, "メダル20枚をゲットしました。", "動画視聴で獲得メダルを倍にできます。", "f/0"},
      {kLanguageChinese, 2, kToday, "我拿到了20枚獎牌", "觀看影片就能讓獲得的獎牌加倍。", "f/2"},
      {kLanguageEnglish, 1, kToday, "Got 20 medals!", "Watch a video to double your medals.", "f/en1"},
      {kLanguageEnglish, 3, kToday, "Got 20 medals!", "Watch a video to double your medals.", "f/en3"},
      {kLanguageEnglish, 3, kYesterday, "Got 20 medals!", "Watch a video to double your medals.", "f/en0"},
      {7, 3, kToday, "メダル20枚をゲットしました。", "動画視聴で獲得メダルを倍にできます。", "f/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language) + ", " + std::to_string(c.doublings_used) + " used on " + c.check_day);
    save_.SaveInt(save_keys::kDailyAdBaiCoin, c.doublings_used);
    save_.SaveString(save_keys::kDailyAdBaiCoinCheck, c.check_day);
    // The clear at the end of each case credits stage 12. Without emptying the list the next case
    // would find no medal to pick up.
    save_.SaveIntArray(save_keys::kDailyCoin, {});
    Start();
    // Set after the start, so panel, offer and picture must take the language at the time of the
    // clear.
    GameState::Of(*engine_).test_language = c.language;
    PickUpAndClear();
    EXPECT_EQ(PanelText(), c.panel);
    EXPECT_EQ(OfferText(), c.offer);
    EXPECT_EQ(OfferPicture(), c.picture);
    EXPECT_TRUE(Find("AdBonus").is_active_self()) << "shown even with no doubling left";
    // Compares pointers, not text, so a case has to name the constant kYesterday itself for this
    // check to run.
    if (c.check_day == kYesterday) {
      EXPECT_EQ(LoadIntOr(save_, save_keys::kDailyAdBaiCoin, -1), 0) << "the count is reset when its day is over";
    }
    GameState::Of(*engine_).test_language = kLanguageJapanese;
  }
}

// ---- doubling ----

TEST_F(StageMedalTest, ADoublingPaysTheWorthAgainHidesTheButtonAndShowsTwiceTheWorth) {
  struct Case {
    int language;
    const char* panel;
  };
  const Case cases[] = {{kLanguageJapanese, "メダル40枚をゲットしました。"}, {kLanguageChinese, "我拿到了40枚獎牌"}, {kLanguageEnglish, "Got 40 medals!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language));
    // Coins, credited stages and used doublings are reset, so each language starts alike and ends
    // with 20 + 20 = 40 coins and one doubling used.
    save_.SaveInt(save_keys::kCoin, 0);
    save_.SaveIntArray(save_keys::kDailyCoin, {});
    save_.SaveInt(save_keys::kDailyAdBaiCoin, 0);
    Start();
    GameState::Of(*engine_).test_language = c.language;
    PickUpAndClear();
    const std::string offer = OfferText();
    WatchDoublingVideo();
    EXPECT_EQ(Coins(), 40);
    EXPECT_EQ(PanelText(), c.panel);
    EXPECT_EQ(OfferText(), offer) << "the offer text stays";
    EXPECT_FALSE(Find("AdBonus").is_active_self());
    EXPECT_EQ(LoadIntOr(save_, save_keys::kDailyAdBaiCoin, 0), 1);
    EXPECT_FALSE(IsOverlayOn());
    GameState::Of(*engine_).test_language = kLanguageJapanese;
  }
  // The trace gives what the doubling added, 20, and not the total of 40 shown on the panel.
  EXPECT_EQ(TraceOf("doubling_granted").back()["amount"], 20);
}

TEST_F(StageMedalTest, ThreeDoublingsADayThenThePressDoesNothingUntilTheNextDay) {
  Start();
  PickUpAndClear();
  // Each doubling pays the original worth again and does not double the sum so far: 20 + 3 × 20 =
  // 80.
  for (int i = 0; i < 3; ++i) WatchDoublingVideo();
  EXPECT_EQ(Coins(), 80);
  EXPECT_EQ(LoadIntOr(save_, save_keys::kDailyAdBaiCoin, 0), 3);

  // A video is ready, so the daily limit is the only thing that can stop this press.
  VideoReady();
  const size_t shows = ads_->CallsOf(ScriptedNetwork::Op::kShowRewarded).size();
  Stage().AdBonus();
  RunFrames(2);
  EXPECT_EQ(ads_->CallsOf(ScriptedNetwork::Op::kShowRewarded).size(), shows);
  EXPECT_EQ(DoublingRequests(), 3u);
  EXPECT_EQ(Coins(), 80);

  // The video loaded above was never shown and is still ready, so only its show outcome has to be
  // queued.
  clock_.Fix(*LocalDateTime::Parse(kTomorrow));
  ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
  Stage().AdBonus();
  RunFrames(2);
  EXPECT_EQ(DoublingRequests(), 4u);
  // 80 from the day before plus the worth of 20. The medal picked up yesterday can still be
  // doubled after midnight because the attempt goes on.
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(LoadIntOr(save_, save_keys::kDailyAdBaiCoin, 0), 1) << "the count started again from 0";
  EXPECT_EQ(LoadStringOr(save_, save_keys::kDailyAdBaiCoinCheck, "").substr(0, 10), "2026-03-11");
}

TEST_F(StageMedalTest, AVideoThatCannotBeShownPaysNothingAndLeavesTheButtonAvailable) {
  Start();
  PickUpAndClear();
  RunFrames(1);  // nothing loaded: the failure callback runs at once
  // Switched on by hand, so the check below shows that the failure switches it off.
  pb::Find<DialogManager>(*engine_)->Loading(true);
  Stage().AdBonus();
  RunFrames(1);
  EXPECT_EQ(Coins(), 20);
  EXPECT_FALSE(IsOverlayOn());
  EXPECT_TRUE(Find("AdBonus").is_active_self());
  EXPECT_TRUE(TraceOf("doubling_granted").empty());
  // A video that fails does not use up one of the day's three doublings.
  EXPECT_EQ(LoadIntOr(save_, save_keys::kDailyAdBaiCoin, 0), 0);
}

TEST_F(StageMedalTest, TheDoublingButtonOfTheSceneCallsAdBonus) {
  Start();
  PickUpAndClear();
  VideoReady();
  ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
  Find("Clear").SetActive(false);  // the clear panel of the small scene does not cover the button
  // A real tap, unlike the direct calls in the other tests, so it also covers the button's
  // on_click entry in the scene.
  Tap("AdBonus");
  RunFrames(1);
  EXPECT_EQ(Coins(), 40);
}

}  // namespace
}  // namespace pb
