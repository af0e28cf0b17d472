#pragma once
// LocalDateTime: a wall-clock date and time in the device's time zone, to the second. The game
// only ever compares dates and counts days, so it carries no zone and no fraction.
#include <optional>
#include <string>
#include <string_view>

namespace pb {

struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59

  // 1 for 1 January, up to 366 on 31 December of a leap year.
  int DayOfYear() const;
  // "YYYY-MM-DDTHH:MM:SS", e.g. "2024-03-10T07:05:00".
  std::string ToText() const;
  // Accepts exactly the form ToText writes (years 0000..9999) and only real dates and times:
  // no 13th month, no 30 February, no 24:00, nothing before or after.
  static std::optional<LocalDateTime> Parse(std::string_view text);
  // Whole seconds later (or earlier, if negative); the fraction is dropped towards the past.
  LocalDateTime PlusSeconds(double seconds) const;
  static LocalDateTime FromSystemNow();

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  auto operator<=>(const LocalDateTime&) const = default;
};

}  // namespace pb
