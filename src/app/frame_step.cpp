#include "app/frame_step.h"

#include <iostream>

#include "platform/web/web_bridge.h"

namespace pb {

FrameStep::FrameStep(GameSession& session, Renderer* renderer)
    : session_(session),
      renderer_(renderer),
      screen_(session.engine(), session.ads()),
      drawn_(std::make_unique<DrawList>()),
      drawing_(std::make_unique<DrawList>()) {
  drawn_->MeasureWith(renderer);
  drawing_->MeasureWith(renderer);
}

FrameStep::~FrameStep() = default;

std::string FrameStep::Run(double dt) {
  std::string error = session_.Frame(dt);
  has_presented_ = false;
  if (!renderer_) return error;
  drawing_->Clear();
  screen_.Draw(*drawing_);
  // Where typefaces arrive late (a browser downloads a language's on first use), text is drawn in
  // the last language whose faces are there, and nothing is presented before there is one.
  if (const std::string language = drawing_->TextLanguage(); !language.empty()) {
    if (WebFontsReady(language)) {
      ready_language_ = language;
    } else if (ready_language_.empty()) {
      return error;
    } else {
      drawing_->SetLanguage(ready_language_);
    }
  }
  if (is_redraw_due_ || !(*drawing_ == *drawn_)) {
    if (!has_drawn_) renderer_->PrepareFirstFrame(*drawing_);
    drawing_->ReplayOn(*renderer_);
    // The first frame has no pace to keep, as the window has just opened: pictures its code
    // picked at start and still being made are waited for, and it opens showing them.
    if (!has_drawn_ && renderer_->WaitForLatePictures()) drawing_->ReplayOn(*renderer_);
    has_drawn_ = true;
    renderer_->EndFrame();
    std::swap(drawing_, drawn_);
    // A stand-in picture is replaced by the real one only when the same draws come again.
    is_redraw_due_ = renderer_->HasStandIns();
    has_presented_ = true;
  }
  return error;
}

int FinishRun(GameSession& session, const AppOptions& options, int status) {
  if (status != 0 || !options.screenshot) return status;
  if (auto error = WriteScreenshot(session.engine(), session.ads(), *options.screenshot); !error.empty()) {
    std::cerr << "puzzlebox: --screenshot: " << error << "\n";
    return 1;
  }
  return status;
}

}  // namespace pb
