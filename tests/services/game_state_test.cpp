// Game state across scenes and the shared rules of the saved keys.
#include <gtest/gtest.h>

#include "services/data_manager.h"
#include "services/game_save.h"
#include "support/engine_fixture.h"
#include "support/test_name.h"

namespace pb {
namespace {

class GameStateTest : public EngineFixture {};

// An absent key is not an error: the reader supplies the default and writes nothing. The session's
// values start from their own defaults, which are not in the save.
TEST_F(GameStateTest, AFreshInstallationReadsTheDefaultsOfTheKeyTable) {
  EXPECT_EQ(LoadIntOr(save_, save_keys::kCoin, 0), 0);
  EXPECT_TRUE(LoadIntArrayOr(save_, save_keys::kClearStage).empty());
  EXPECT_FALSE(save_.HasKey(save_keys::kOp));
  EXPECT_EQ(GameState::Of(*engine_).test_language, -1);
  EXPECT_EQ(GameState::Of(*engine_).story_select_chara, -1);
  EXPECT_EQ(GameState::Of(*engine_).now_stage, 0);
}

TEST_F(GameStateTest, AppendingAStageNumberSavesOnlyWhenItIsNew) {
  EXPECT_TRUE(AppendStageNumber(save_, save_keys::kClearStage, 3));
  EXPECT_TRUE(AppendStageNumber(save_, save_keys::kClearStage, 1));
  // Counted after both new numbers are in, so that the repeated 3 has to leave the total
  // unchanged.
  size_t saves = TraceOf("save").size();
  EXPECT_FALSE(AppendStageNumber(save_, save_keys::kClearStage, 3));
  EXPECT_EQ(TraceOf("save").size(), saves) << "nothing saved for a number already there";
  // Numbers keep the order in which they were added and are not sorted.
  EXPECT_EQ(LoadIntArrayOr(save_, save_keys::kClearStage), (std::vector<int>{3, 1}));
}

struct DayCase {
  const char* saved;  // nullptr: the key is missing
  const char* now;
  bool has_changed;
};

class DayChangeTest : public GameStateTest, public testing::WithParamInterface<DayCase> {};

// The saved text is compared with the clock by day of the year, so the year and the time of day
// make no difference.
TEST_P(DayChangeTest, ComparesTheDayOfTheYearOnly) {
  if (GetParam().saved) save_.SaveString(save_keys::kDailyCheck, GetParam().saved);
  // Parse gives an optional that is dereferenced unchecked, so each case needs a valid date here.
  // Only the saved text may be damaged.
  clock_.Fix(*LocalDateTime::Parse(GetParam().now));
  EXPECT_EQ(HasDayChanged(save_, save_keys::kDailyCheck, clock_), GetParam().has_changed);
}

// The last case is the same calendar day but a change all the same: 10 March is day 31 + 29 + 10 =
// 70 in 2024 and 31 + 28 + 10 = 69 in 2026.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayChangeTest,
    testing::Values(DayCase{"2025-03-10T23:00:00", "2026-03-10T08:00:00", false},  // a year later, same day
                    DayCase{"2025-03-10T23:00:00", "2026-03-11T00:00:01", true},
                    DayCase{"2026-03-10T00:00:00", "2026-03-10T23:59:59", false},
                    DayCase{nullptr, "2026-03-10T12:00:00", false},                 // missing: today
                    DayCase{"not a date", "2026-03-10T12:00:00", true},             // damaged: a new day
                    DayCase{"2024-03-10T10:00:00", "2026-03-10T10:00:00", true}),
    [](const auto& info) { return TestName(std::string(info.param.saved ? info.param.saved : "missing") + " then " + info.param.now); });  // leap year: day 70 vs 69

TEST_F(GameStateTest, TheDateTextParsesBackToTheSameLocalDay) {
  clock_.Fix(*LocalDateTime::Parse("2026-12-31T23:59:58"));
  save_.SaveString(save_keys::kDailyCheck, DateText(clock_));
  EXPECT_FALSE(HasDayChanged(save_, save_keys::kDailyCheck, clock_));
  // Three seconds on from 23:59:58 it is 00:00:01 on 1 January, so the day of the year falls from
  // 365 to 1. The check must look for a difference, not for a larger number.
  clock_.Advance(3);
  EXPECT_TRUE(HasDayChanged(save_, save_keys::kDailyCheck, clock_));
}

TEST_F(GameStateTest, ThePurchaseKeyOfACharacterIsWrittenInDecimal) {
  EXPECT_EQ(save_keys::PurchaseStoryKey(3), "purchase_story_3");
  EXPECT_EQ(save_keys::PurchaseStoryKey(12), "purchase_story_12");
}

TEST_F(GameStateTest, ASecondDataManagerRemovesItsOwnObjectAndTheFirstLivesOn) {
  WriteContent("scenes/A.json", R"({"objects": [{"name": "State", "components": [{"type": "DataManager"}]}]})");
  WriteContent("scenes/B.json", R"({"objects": [{"name": "State", "components": [{"type": "DataManager"}]}]})");
  LoadScene("A");
  // The game state keeps its services as handles, picked by type. The handle still has to lead to
  // this same object after the second scene.
  DataManager* first = std::get<Handle<DataManager>>(GameState::Of(*engine_).services).Get();
  ASSERT_NE(first, nullptr);
  // Any value but the starting 0 will do, since a state that was built anew would read 0.
  GameState::Of(*engine_).now_stage = 7;
  LoadScene("B");
  // The duplicate is removed with a delay, so a frame has to pass before its object is gone.
  RunFrames(1);
  EXPECT_EQ(std::get<Handle<DataManager>>(GameState::Of(*engine_).services).Get(), first);
  EXPECT_EQ(engine_->active_scene()->RootNamed("State"), nullptr) << "the duplicate is gone";
  EXPECT_EQ(GameState::Of(*engine_).now_stage, 7) << "the session's values outlive scene changes";
}

}  // namespace
}  // namespace pb
