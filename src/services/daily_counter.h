#pragma once
// DailyCounter: a saved value that belongs to one day, and the saved date and time that says which
// day ("daily_free_medal" with "free_medal_daily_check", "daily_ad_bai_coin" with
// "daily_ad_bai_coin_check", the stage medal lists with "daily_check"). Days are compared by day of
// the year only (HasDayChanged); a stamp that is missing counts as today, one that cannot be read
// back as another day.
#include <string_view>

#include "platform/device/clock.h"
#include "platform/save/save_store.h"

namespace pb {

class DailyCounter {
 public:
  // `count_key`: the int counted today; `stamp_key`: the date text of the day it belongs to.
  DailyCounter(SaveStore& save, const Clock& clock, std::string_view count_key, std::string_view stamp_key)
      : save_(save), clock_(clock), count_key_(count_key), stamp_key_(stamp_key) {}

  // The stamp names another day than today.
  bool HasDayChanged() const;
  // Today's count: the saved one (0 when missing), or 0 on a new day, which is then saved.
  int Today();
  // Counts one more on the saved count as it stands (no day test) and stamps it with now; returns
  // the new count.
  int Add();
  // Saves the current date and time as the stamp.
  void Stamp();

 private:
  SaveStore& save_;
  const Clock& clock_;
  std::string_view count_key_;
  std::string_view stamp_key_;
};

}  // namespace pb
