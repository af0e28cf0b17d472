#pragma once
// RunWindow: plays the game in a window until the player closes it: the window's close button,
// or Escape where nothing on screen goes back and the player confirms the question to quit. In a
// browser the page's canvas is the window and the browser drives the frames.
//
// The window opens in portrait, --window WxH or 540x960, and is resizable; the canvas keeps its
// shape inside it. The game clock advances by the real time between frames, capped at 1/15 s a
// frame, so that a stall slows the game down instead of skipping it forward. --seconds (game
// time) ends the run early; --screenshot writes the last frame at the end.
//
// Pacing: a frame lasts one refresh of the display (1/60 s when it does not say); what is left of
// it after drawing is slept, also where present does not wait for the display (the software
// renderer). A frame that shows nothing new is not drawn.
//
// Benchmarks: with --frames N the window does not pace itself and draws every frame. It prints,
// each line flushed, first_frame_unix_ms=<wall clock> and load_to_first_frame_ms=<ms from the
// start of the run> when the first frame is presented; --frames 0 then quits. Otherwise that
// frame is a warm-up and N timed frames follow, then mean_ms_per_frame= and p99_ms_per_frame=.
#include "app/game_session.h"

namespace pb {

// Returns the process's exit status: 0 after a clean quit, 1 when the window cannot be opened or
// a frame fails (the reason goes to standard error).
int RunWindow(SessionSetup setup);

}  // namespace pb
