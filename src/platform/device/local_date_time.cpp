/*
 * Converts between calendar dates, day counts and text. DaysFromCivil and CivilFromDays undo each
 * other, with 1970-01-01 as day 0, and PlusSeconds goes through both, so month ends and leap days
 * need no cases of their own. Parse checks the shape first, then digits, then ranges, each step
 * relying on the one before.
 */
#include "platform/device/local_date_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace pb {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March here, which puts the leap day last: January and February belong
  // to the year before.
  y -= m <= 2;
  // An era is 400 years or 146097 days. Taking off 399 makes the division round down for negative
  // years: -1 gives era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // (153 * mp + 2) / 5 is the number of days before month mp, counted from March as 0: April (1)
  // gives 31, May (2) gives 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365, so the last day of an era, doe 146096, still
  // lands in year 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Reads `count` decimal digits at `at`; nullopt if any is not a digit.
std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
  // There is no bounds check: at + count must lie within the text, which Parse ensures by
  // comparing sizes first.
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

bool LocalDateTime::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int LocalDateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int LocalDateTime::DayOfYear() const {
  return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

std::string LocalDateTime::ToText() const {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
  static constexpr std::string_view kShape = "0000-00-00T00:00:00";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    // A '0' in the shape stands for a digit, which Digits checks later; other characters must
    // match exactly.
    if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
  }
  auto year = Digits(text, 0, 4);
  auto month = Digits(text, 5, 2);
  auto day = Digits(text, 8, 2);
  auto hour = Digits(text, 11, 2);
  auto minute = Digits(text, 14, 2);
  auto second = Digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return LocalDateTime{*year, *month, *day, *hour, *minute, *second};
}

LocalDateTime LocalDateTime::PlusSeconds(double seconds) const {
  // Beyond ten thousand years either way the calendar stops meaning anything to the game.
  constexpr double kLimit = 4e11;
  // NaN and infinities count as no time at all, since casting them to an integer is undefined.
  if (!std::isfinite(seconds)) seconds = 0.0;
  if (seconds > kLimit) seconds = kLimit;
  if (seconds < -kLimit) seconds = -kLimit;
  const int64_t total = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 +
                        minute * 60 + second + static_cast<int64_t>(std::floor(seconds));
  int64_t days = total / kSecondsPerDay;
  int64_t in_day = total % kSecondsPerDay;
  // Division truncates towards zero, so times before 1970 need a correction: a total of -1 gives
  // day 0 and -1 seconds, which becomes day -1 and 86399, that is 1969-12-31T23:59:59.
  if (in_day < 0) {
    in_day += kSecondsPerDay;
    --days;
  }
  LocalDateTime later;
  CivilFromDays(days, later.year, later.month, later.day);
  later.hour = static_cast<int>(in_day / 3600);
  later.minute = static_cast<int>(in_day / 60 % 60);
  later.second = static_cast<int>(in_day % 60);
  return later;
}

LocalDateTime LocalDateTime::FromSystemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return LocalDateTime{};
  LocalDateTime at;
  at.year = local.tm_year + 1900;
  at.month = local.tm_mon + 1;
  at.day = local.tm_mday;
  at.hour = local.tm_hour;
  at.minute = local.tm_min;
  at.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  return at;
}

}  // namespace pb
