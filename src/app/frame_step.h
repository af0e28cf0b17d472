#pragma once
// FrameStep: the body of one frame, the same for every runner (the window, headless, the script
// runner and the browser's main loop). The runners differ only in who drives the clock and where
// input comes from; they hand input to screen() before calling Run.
//
// Run advances the game by `dt`, then, with a renderer, draws the frame and presents it. A frame
// that would draw exactly what was presented last is not drawn again (a still screen costs the
// game's update only); Redraw() asks for the next one to be drawn anyway (the window was exposed
// or resized, or a benchmark times the drawing).
#include <memory>
#include <string>

#include "app/game_session.h"
#include "app/screen.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"

namespace pb {

// The fixed frame of headless runs and scripts, and the frame a window paces itself to when the
// display does not say its rate.
inline constexpr double kFixedFrameSeconds = 1.0 / 60.0;

class FrameStep {
 public:
  // `renderer` may be null (headless: nothing is drawn). Both must outlive the step.
  FrameStep(GameSession& session, Renderer* renderer);
  ~FrameStep();

  Screen& screen() { return screen_; }
  // Returns an error from the game's frame, or empty. The frame is drawn even after an error.
  std::string Run(double dt);
  void Redraw() { is_redraw_due_ = true; }
  // Whether the last Run presented a frame.
  bool has_presented() const { return has_presented_; }

 private:
  GameSession& session_;
  Renderer* renderer_;
  Screen screen_;
  std::unique_ptr<DrawList> drawn_;    // what was presented last
  std::unique_ptr<DrawList> drawing_;  // this frame's, swapped with drawn_ when presented
  std::string ready_language_;  // the last text language whose typefaces were there
  bool is_redraw_due_ = true;
  bool has_presented_ = false;
  bool has_drawn_ = false;  // a frame has reached the renderer
};

// The end of every run: writes --screenshot when it is given and the run went well. Returns the
// exit status (`status`, or 1 when the screenshot cannot be written).
int FinishRun(GameSession& session, const AppOptions& options, int status);

}  // namespace pb
