#pragma once
#include <cstdint>

namespace pb {

// The engine's game clock. Waits and timers read it; the headless runner advances it by a fixed
// 1/60 s per frame, the window runner by the real frame duration (capped).
struct Time {
  double delta = 0;          // duration of the current frame in seconds
  double now = 0;            // game seconds since the engine started
  int64_t frame = 0;         // number of the current frame, from 1
  double fixed_delta = 1.0 / 50.0;
};

}  // namespace pb
