#pragma once
// The monkey: random taps on a running game, to find crashes, hangs and screens that trap the
// player. Each tap goes through the Screen as a player's would: at a random point of the canvas,
// at the centre of a random object that takes taps, or (now and then) the device's back action,
// each followed by a random wait.
//
// It fails on: an error from a frame (a crash ends the process anyway); a frame that does not come
// back within kHangSeconds of wall time; the loading overlay on for more than 60 s of game time;
// a screen where a long run of taps on its controls makes nothing happen (no trace event, no scene
// change).
#include <cstdint>
#include <string>

#include "app/game_session.h"

namespace pb {

struct MonkeyReport {
  long taps = 0;
  std::string failure;  // empty when the run went well; otherwise one line naming tap and scene
};

MonkeyReport RunMonkey(GameSession& session, long taps, uint64_t seed);

}  // namespace pb
