/*
 * Answers with system time, or with a fixed start plus accumulated seconds.
 */
#include "platform/device/clock.h"

namespace pb {

LocalDateTime Clock::Now() const {
  if (!fixed_at_) return LocalDateTime::FromSystemNow();
  return fixed_at_->PlusSeconds(advanced_s_);
}

void Clock::Fix(LocalDateTime at) {
  fixed_at_ = at;
  advanced_s_ = 0.0;
}

void Clock::Advance(double game_seconds) {
  // Fractions add up here; PlusSeconds floors only the sum.
  if (fixed_at_) advanced_s_ += game_seconds;
}

}  // namespace pb
