#pragma once
// Clock: what time the game believes it is. Unfixed, it is the device's local time. Fixed (the
// headless runner's --date), it starts at the given moment and moves only by the game time the
// frame loop advances, so a scripted run sees the same dates on every machine.
#include <optional>

#include "platform/device/local_date_time.h"

namespace pb {

class Clock {
 public:
  LocalDateTime Now() const;
  // From now on Now() is `at` plus the game time advanced after this call.
  void Fix(LocalDateTime at);
  // Game time passed; counts only while fixed (the system clock runs by itself).
  void Advance(double game_seconds);
  bool IsFixed() const { return fixed_at_.has_value(); }

 private:
  std::optional<LocalDateTime> fixed_at_;
  double advanced_s_ = 0.0;
};

}  // namespace pb
