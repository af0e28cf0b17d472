/*
 * Checks the calendar arithmetic and the text form of LocalDateTime: days of the year, leap years,
 * parsing and shifting by seconds. Two tables drive the parameterized tests, one of dates with
 * their day number and one of texts that Parse must refuse. ToText and Parse are also checked
 * against each other, and the test of the system time relies on that pair.
 */
#include "platform/device/local_date_time.h"

#include <gtest/gtest.h>

#include "support/test_name.h"

namespace pb {
namespace {

// The time defaults to midnight, so At(2024, 2, 29) is the very start of that day.
LocalDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return LocalDateTime{year, month, day, hour, minute, second};
}

struct DayOfYearCase {
  LocalDateTime date;
  int day_of_year;
};

class DayOfYearTest : public ::testing::TestWithParam<DayOfYearCase> {};

TEST_P(DayOfYearTest, CountsFromTheFirstOfJanuary) {
  EXPECT_EQ(GetParam().date.DayOfYear(), GetParam().day_of_year) << GetParam().date.ToText();
}

// From March on a leap year is one day ahead: 10 March is 31 + 28 + 10 = 69 in 2023 and 31 + 29 +
// 10 = 70 in 2024. The first ten characters of the text, the date, name each test, so two cases
// with the same date would clash.
INSTANTIATE_TEST_SUITE_P(Dates, DayOfYearTest,
                         ::testing::Values(DayOfYearCase{At(2023, 1, 1), 1},
                                           DayOfYearCase{At(2023, 3, 10), 69},
                                           DayOfYearCase{At(2024, 3, 10), 70},
                                           DayOfYearCase{At(2024, 2, 29), 60},
                                           DayOfYearCase{At(2023, 12, 31), 365},
                                           DayOfYearCase{At(2024, 12, 31), 366},
                                           DayOfYearCase{At(1900, 3, 1), 60},  // not leap
                                           DayOfYearCase{At(2000, 3, 1), 61}),
    [](const auto& info) { return TestName(info.param.date.ToText().substr(0, 10)); });  // leap

TEST(LocalDateTimeTest, LeapYearsFollowTheGregorianRule) {
  EXPECT_TRUE(LocalDateTime::IsLeapYear(2024));
  EXPECT_TRUE(LocalDateTime::IsLeapYear(2000));
  EXPECT_FALSE(LocalDateTime::IsLeapYear(1900));
  EXPECT_FALSE(LocalDateTime::IsLeapYear(2023));
  EXPECT_EQ(LocalDateTime::DaysInMonth(2024, 2), 29);
  // 2100 divides by 100 but not by 400, so its February keeps 28 days.
  EXPECT_EQ(LocalDateTime::DaysInMonth(2100, 2), 28);
  EXPECT_EQ(LocalDateTime::DaysInMonth(2023, 4), 30);
}

TEST(LocalDateTimeTest, TextIsZeroPaddedAndParsesBackToTheSameMoment) {
  EXPECT_EQ(At(2024, 3, 10, 7, 5, 9).ToText(), "2024-03-10T07:05:09");
  // The year 999 needs a leading zero to fill four digits, and 9999 is the largest year that fits
  // them.
  for (const auto& at : {At(2024, 3, 10, 7, 5, 9), At(2024, 2, 29, 23, 59, 59), At(999, 1, 2, 3, 4, 5),
                         At(9999, 12, 31, 0, 0, 0)}) {
    EXPECT_EQ(LocalDateTime::Parse(at.ToText()), at) << at.ToText();
  }
}

class BadDateTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadDateTextTest, IsRejected) {
  EXPECT_EQ(LocalDateTime::Parse(GetParam()), std::nullopt) << "[" << GetParam() << "]";
}

// The texts cover a missing time, fields out of range, days their month lacks, characters before
// or after, and wrong separators or widths. "+023" has the right length and many number parsers
// would take the sign, so the digits have to be checked one by one or to the same effect.
INSTANTIATE_TEST_SUITE_P(Texts, BadDateTextTest,
                         ::testing::Values("", "2023-03-10", "2023-13-01T00:00:00",
                                           "2023-00-10T00:00:00", "2023-01-00T00:00:00",
                                           "2023-02-30T00:00:00", "2023-02-29T00:00:00",
                                           "1900-02-29T00:00:00", "2023-04-31T00:00:00",
                                           "2023-01-01T24:00:00", "2023-01-01T25:00:00",
                                           "2023-01-01T00:60:00", "2023-01-01T00:00:60",
                                           "2023-01-01T00:00:00Z", "2023-01-01T00:00:00 ",
                                           " 2023-01-01T00:00:00", "2023-01-01 00:00:00",
                                           "2023-1-01T00:00:00", "2023/01/01T00:00:00",
                                           "+023-01-01T00:00:00", "2023-01-01T0a:00:00",
                                           "2023-01-01T00:00:0"),
    [](const auto& info) { return SpeltName(info.param); });

TEST(LocalDateTimeTest, PlusSecondsCarriesAcrossDaysMonthsAndYears) {
  // The same 30 seconds end on 29 February in 2024 and, in the next line, on 1 March in 2023.
  EXPECT_EQ(At(2024, 2, 28, 23, 59, 30).PlusSeconds(30), At(2024, 2, 29));
  EXPECT_EQ(At(2023, 2, 28, 23, 59, 30).PlusSeconds(30), At(2023, 3, 1));
  EXPECT_EQ(At(2023, 12, 31, 23, 59, 59).PlusSeconds(1), At(2024, 1, 1));
  // 366 days of 86400 seconds span the whole leap year.
  EXPECT_EQ(At(2024, 1, 1).PlusSeconds(366 * 86400.0), At(2025, 1, 1));
  EXPECT_EQ(At(2024, 3, 10, 7, 5, 9).PlusSeconds(0), At(2024, 3, 10, 7, 5, 9));
}

TEST(LocalDateTimeTest, PlusSecondsGoesBackForNegativesAndDropsFractionsTowardsThePast) {
  EXPECT_EQ(At(2024, 1, 1).PlusSeconds(-1), At(2023, 12, 31, 23, 59, 59));
  EXPECT_EQ(At(2024, 3, 1).PlusSeconds(-86400), At(2024, 2, 29));
  EXPECT_EQ(At(2024, 1, 1, 12).PlusSeconds(0.999), At(2024, 1, 1, 12));
  // Fractions are floored, not cut towards zero: -0.5 becomes -1 and gives 11:59:59, while 0.999
  // becomes 0 and leaves noon as it is.
  EXPECT_EQ(At(2024, 1, 1, 12).PlusSeconds(-0.5), At(2024, 1, 1, 11, 59, 59));
}

TEST(LocalDateTimeTest, SystemNowIsARealDateAndTime) {
  const LocalDateTime now = LocalDateTime::FromSystemNow();
  // Parse refuses fields out of range, so a successful round trip also shows that the system time
  // was split into a valid date and time.
  EXPECT_EQ(LocalDateTime::Parse(now.ToText()), now) << now.ToText();
  EXPECT_GE(now.year, 2020);
}

}  // namespace
}  // namespace pb
