#pragma once
#include <cstdint>

namespace pb {

// The engine's clocks. The game clock drives the interface (fades between scenes, a slot's
// double-tap window, the message box's voice delay); the headless runner advances it by a fixed
// 1/60 s per frame, the window runner by the real frame duration (capped).
//
// The stage clock drives the puzzle's own timers (an event's wait, a lifetime, a motion, a blink).
// It runs with the game clock, equal to it to the bit, except while it is held
// (Engine::SetStageClockHeld): then its frames last 0 and the puzzle stands still while the
// interface goes on. The solver and scripts hold it so that a tap takes no puzzle time.
struct Time {
  double delta = 0;          // duration of the current frame in seconds
  double now = 0;            // game seconds since the engine started
  double stage_delta = 0;    // the current frame's duration on the stage clock
  double stage_now = 0;      // stage seconds since the engine started
  int64_t frame = 0;         // number of the current frame, from 1
  double fixed_delta = 1.0 / 50.0;
};

}  // namespace pb
