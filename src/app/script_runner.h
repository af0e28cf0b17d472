#pragma once
// Scripts: a JSON object with a set-up and steps, played headless against the real scenes.
//   {"scene": "Stage1", "seed": 3, "date": "2026-03-10T09:00:00", "lang": "ja", "ads": "reward",
//    "save": {"clear_stage": [1, 2], "coin": 100},
//    "steps": [{"tap": "Canvas/Door"}, {"wait": 1.5}, {"expect_scene": "StageSelect"}, ...]}
// Object paths are names or child indices from a root: "Canvas/Inventory/2".
// "stage_clock": "held" stops the puzzle's own timers except during "wait" steps, so that taps and
// "frames" take no puzzle time (the solver's roads are written so); "runs" (the default) is play.
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_session.h"

namespace pb {

struct Script {
  std::string file;
  nlohmann::json setup;  // the whole document
  nlohmann::json steps;
};

// Reads a script file; returns the error (naming the file) or empty.
std::string ReadScript(const std::string& file, Script& script);
// Fills options the command line left open from the script's set-up.
std::string ApplyScriptSetup(const Script& script, SessionSetup& setup);
// Plays the steps. Returns 0 when every step passed, 1 with a message on stderr otherwise.
int RunScript(const Script& script, GameSession& session);

}  // namespace pb
