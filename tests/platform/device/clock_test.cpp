/*
 * Checks the two modes of Clock: until Fix is called it follows the system, and from then on it
 * shows the fixed moment plus the seconds given to Advance. Most tests start from one shared
 * moment a minute before midnight, so a short advance already crosses into the next day.
 */
#include "platform/device/clock.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

const LocalDateTime kStart{2024, 3, 10, 23, 59, 0};

TEST(ClockTest, AFixedClockMovesOnlyByTheGameTimeAdvanced) {
  Clock clock;
  clock.Fix(kStart);
  ASSERT_TRUE(clock.IsFixed());
  EXPECT_EQ(clock.Now(), kStart);
  EXPECT_EQ(clock.Now(), kStart);  // no wall time leaks in

  // 1/60 has no exact binary form, so the sixty steps may not add up to exactly one second; the
  // text must show 23:59:01 all the same.
  for (int frame = 0; frame < 60; ++frame) clock.Advance(1.0 / 60.0);
  EXPECT_EQ(clock.Now().ToText(), "2024-03-10T23:59:01");
  clock.Advance(59.0);
  EXPECT_EQ(clock.Now().ToText(), "2024-03-11T00:00:00");
  // 31 + 29 + 11 = 71, as 2024 is a leap year.
  EXPECT_EQ(clock.Now().DayOfYear(), 71);
}

TEST(ClockTest, FixingAgainStartsOverFromTheNewMoment) {
  Clock clock;
  clock.Fix(kStart);
  clock.Advance(3600);
  const LocalDateTime later{2025, 1, 1, 0, 0, 0};
  clock.Fix(later);
  EXPECT_EQ(clock.Now(), later);
}

TEST(ClockTest, AnUnfixedClockIgnoresGameTimeAndFollowsTheSystem) {
  Clock clock;
  EXPECT_FALSE(clock.IsFixed());
  clock.Advance(86400.0 * 400);  // would move the year if it counted
  const LocalDateTime system = LocalDateTime::FromSystemNow();
  const LocalDateTime now = clock.Now();
  EXPECT_LE(now.year - system.year, 1);
  clock.Fix(kStart);
  EXPECT_EQ(clock.Now(), kStart);
}

}  // namespace
}  // namespace pb
