/*
 * Keeps count and stamp as two separate saves; Add writes both, Today at most the count.
 */
#include "services/daily_counter.h"

#include "services/game_save.h"

namespace pb {

bool DailyCounter::HasDayChanged() const { return pb::HasDayChanged(save_, stamp_key_, clock_); }

int DailyCounter::Today() {
  int count = LoadIntOr(save_, count_key_, 0);
  if (HasDayChanged()) {
    // The stamp stays old here, so Today keeps returning 0 until Stamp runs.
    save_.SaveInt(count_key_, 0);
    count = 0;
  }
  return count;
}

int DailyCounter::Add() {
  const int count = LoadIntOr(save_, count_key_, 0) + 1;
  save_.SaveInt(count_key_, count);
  Stamp();
  return count;
}

void DailyCounter::Stamp() { save_.SaveString(stamp_key_, DateText(clock_)); }

}  // namespace pb
