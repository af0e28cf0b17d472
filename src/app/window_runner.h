#pragma once
// RunWindow: plays the game in a desktop window until the player closes it (the window's close
// button or Escape).
//
// The window opens in portrait, --window WxH or 540x960, and is resizable; the canvas keeps its
// shape inside it. Frames follow the display's refresh (vsync; without it, at most 60 a second),
// and the game clock advances by the real time between frames, capped at 1/15 s a frame, so that
// a stall slows the game down instead of skipping it forward. --frames or --seconds (game time)
// end the run early, as they do headless; --screenshot writes the last frame at the end.
#include "app/game_session.h"

namespace pb {

// Returns the process's exit status: 0 after a clean quit, 1 when the window cannot be opened or
// a frame fails (the reason goes to standard error).
int RunWindow(SessionSetup setup);

}  // namespace pb
