// A count that belongs to one day: read as 0 once its stamp names another day (by day of the year),
// and stamped with the time of each count added.
#include "services/daily_counter.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/device/clock.h"
#include "platform/save/memory_save_store.h"
#include "services/game_save.h"

namespace pb {
namespace {

constexpr std::string_view kCount = "count";
constexpr std::string_view kStamp = "count_check";

struct DayCase {
  const char* name;
  std::optional<std::string> stamp;  // none: no stamp saved
  bool is_new_day;
};

class DailyCounterTest : public ::testing::TestWithParam<DayCase> {
 protected:
  // The fixed clock makes 10 March 2027, day 69 of its year, today for every case.
  DailyCounterTest() { clock_.Fix(*LocalDateTime::Parse("2027-03-10T09:00:00")); }
  MemorySaveStore save_;
  Clock clock_;
};

TEST_P(DailyCounterTest, TodaysCountIsTheSavedOneUnlessTheStampNamesAnotherDay) {
  save_.SaveInt(kCount, 2);
  if (GetParam().stamp) save_.SaveString(kStamp, *GetParam().stamp);
  DailyCounter counter(save_, clock_, kCount, kStamp);

  EXPECT_EQ(counter.HasDayChanged(), GetParam().is_new_day);
  EXPECT_EQ(counter.Today(), GetParam().is_new_day ? 0 : 2);
  EXPECT_EQ(save_.LoadInt(kCount), GetParam().is_new_day ? 0 : 2) << "a new day's 0 is saved";
}

// Only the day of the year counts: 10 March is day 69 in both 2026 and 2027, so a stamp exactly a
// year old keeps the count of 2, while one from 23:59 the evening before, day 68, clears it. A
// missing stamp keeps the count, but an unreadable one clears it.
INSTANTIATE_TEST_SUITE_P(
    Stamps, DailyCounterTest,
    ::testing::Values(DayCase{"NoStamp", std::nullopt, false}, DayCase{"EarlierToday", "2027-03-10T00:01:00", false},
                      DayCase{"Yesterday", "2027-03-09T23:59:00", true},
                      DayCase{"SameDayAYearEarlier", "2026-03-10T09:00:00", false},
                      DayCase{"Unreadable", "yesterday-ish", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DailyCounter, AddingCountsOnTheSavedCountAndStampsNow) {
  MemorySaveStore save;
  Clock clock;
  clock.Fix(*LocalDateTime::Parse("2027-03-10T09:00:00"));
  DailyCounter counter(save, clock, kCount, kStamp);
  // Nothing has been saved yet, so counting starts from 0.
  EXPECT_EQ(counter.Add(), 1);
  EXPECT_EQ(counter.Add(), 2);
  EXPECT_EQ(save.LoadInt(kCount), 2);
  // The clock stands still, so the text made here equals the one stamped during Add.
  EXPECT_EQ(save.LoadString(kStamp), DateText(clock));
}

}  // namespace
}  // namespace pb
