/*
 * Paints a frame from the bottom layer up and sends input to whichever layer is on top when the
 * call comes. PointerDown records in press_ who took the press, and PointerUp uses that record to
 * decide who may see the release, since an ad overlay can appear or go away in between. Back tries
 * the layers in turn and ends in a synthetic press and release through the same two methods. Draw
 * leaves the frame open, so its caller has to end it, as WriteScreenshot does before saving.
 */
#include "app/screen.h"

#include <cmath>

#include "app/back_control.h"
#include "platform/engine/draw_frame.h"
#include "platform/render/sdl_renderer.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "stage/stage_text_reader.h"

namespace pb {

namespace {

constexpr Color kBackdrop{0.1f, 0.09f, 0.08f, 1};
constexpr Color kSplashBackground{0.98f, 0.89f, 0.74f, 1};
constexpr Color kSplashInk{0.42f, 0.22f, 0.12f, 1};
constexpr Color kWhite{1, 1, 1, 1};

Rect ToRect(const AdRect& r) { return {r.x, r.y, r.width, r.height}; }

// Channels from 0 to 255 are scaled to 0 to 1, so 51 becomes 0.2.
Color ToColor(const AdColor& c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

TextStyle Centred(float size, Color color, bool is_bold = false) {
  TextStyle style;
  style.font_size = size;
  style.color = color;
  style.h_align = HAlign::kCenter;
  style.v_align = VAlign::kMiddle;
  style.is_bold = is_bold;
  return style;
}

void DrawSplash(Renderer& renderer) {
  renderer.FillRect({0, 0, kCanvasWidth, kCanvasHeight}, kSplashBackground);
  renderer.DrawText(Screen::kGameName, {0, 760, kCanvasWidth, 240}, Centred(140, kSplashInk, true));
}

void DrawBanner(Renderer& renderer, const BannerState& banner) {
  const Rect rect = ToRect(banner.rect);
  const Color background = ToColor(banner.background);
  renderer.FillRect(rect, background);
  // Dark text on a light background, light text on a dark one.
  const float lightness = 0.3f * background.r + 0.6f * background.g + 0.1f * background.b;
  // The weights add up to 1, so lightness runs from 0 to 1 like the channels. A yellow of (1, 0.8,
  // 0.2) gives 0.3 + 0.48 + 0.02 = 0.8 and gets dark ink; pure red gives 0.3 and gets white.
  const Color ink = lightness > 0.55f ? Color{0.1f, 0.1f, 0.1f, 1} : kWhite;
  renderer.DrawText(banner.text, rect, Centred(40, ink));
}

void DrawOverlay(Renderer& renderer, const AdOverlay& overlay) {
  renderer.FillRect({0, 0, kCanvasWidth, kCanvasHeight}, {0.06f, 0.07f, 0.09f, 1});  // covers the game entirely
  renderer.FillRect({90, 620, 900, 680}, {0.2f, 0.24f, 0.32f, 1});
  TextStyle tag = Centred(36, {0.85f, 0.85f, 0.85f, 1}, true);
  renderer.FillRect({40, 100, 110, 60}, {0.95f, 0.75f, 0.2f, 1});
  tag.color = {0.1f, 0.1f, 0.1f, 1};
  renderer.DrawText("AD", {40, 100, 110, 60}, tag);
  renderer.DrawText(overlay.title, {140, 660, 800, 600}, Centred(64, kWhite, true));
  const Rect close = ToRect(overlay.close_rect);
  if (overlay.is_close_shown) {
    renderer.FillRect(close, {0.92f, 0.92f, 0.92f, 1});
    renderer.DrawText("×", close, Centred(close.h * 0.7f, {0.1f, 0.1f, 0.1f, 1}));
  } else {
    renderer.FillRect(close, {1, 1, 1, 0.18f});
    // Rounds up, so 2.2 seconds left shows 3. The small subtraction absorbs floating-point noise
    // that would turn 3.0000001 into 4, and the max below keeps the count from showing 0 before
    // the close button appears.
    const int seconds = static_cast<int>(std::ceil(overlay.seconds_left - 1e-6));
    renderer.DrawText(std::to_string(std::max(seconds, 1)), close, Centred(close.h * 0.5f, kWhite, true));
  }
}

}  // namespace

void Screen::Draw(Renderer& renderer) const {
  renderer.SetTextLanguage(engine_.text_language());
  renderer.BeginFrame(kBackdrop);
  if (engine_.IsSplashShowing()) {
    DrawSplash(renderer);
    return;
  }
  DrawFrame(engine_, renderer);
  if (!ads_) return;
  if (auto banner = ads_->Banner(); banner && banner->is_shown) DrawBanner(renderer, *banner);
  if (auto overlay = ads_->Overlay()) DrawOverlay(renderer, *overlay);
}

void Screen::PointerDown(Vec2 point) {
  // The point is far off the canvas, so the engine's open press ends over no object and clicks
  // nothing.
  if (press_ == Press::kGame) engine_.PointerUp({-1e6f, -1e6f});  // a second press without a release
  if (IsOverlayUp()) {
    press_ = Press::kOverlay;
  } else if (engine_.IsSplashShowing()) {
    press_ = Press::kDropped;
  } else {
    press_ = Press::kGame;
    engine_.PointerDown(point);
  }
}

void Screen::PointerUp(Vec2 point) {
  // Cleared before anything else, so a second release without a press between them does nothing.
  const Press press = press_;
  press_ = Press::kNone;
  if (IsOverlayUp()) {
    if (press == Press::kGame) engine_.PointerUp({-1e6f, -1e6f});  // released, but not clicked
    if (press == Press::kOverlay) ads_->TapAt(point.x, point.y);
    return;
  }
  // A press that began on an overlay which has since closed stops here and does not click the game
  // underneath.
  if (press == Press::kGame) engine_.PointerUp(point);
}

bool Screen::Back() {
  if (IsOverlayUp()) return ads_->PressClose();
  if (DialogManager* dialogs = Find<DialogManager>(engine_)) {
    // An index past the end of the list or an empty entry counts as switched off.
    auto is_on = [&](size_t index) {
      GameObject* o = index < dialogs->dialogs.size() ? dialogs->dialogs[index].Get() : nullptr;
      return o && o->IsActiveInHierarchy();
    };
    // Tested before the panel, so a dialog that is open at the same time is not answered during
    // loading.
    if (is_on(DialogManager::kLoadingOverlay)) return true;
    if (is_on(DialogManager::kPanel)) {
      // The answers are numbered as in AskToQuit: 0 confirms, 1 cancels. A dialog without a cancel
      // button gets 0 from its only button.
      dialogs->ResultGet(is_on(DialogManager::kCancelButton) ? 1 : 0);
      return true;
    }
  }
  if (engine_.IsSplashShowing()) return true;
  // Drawing order: the last back control found is the top-most.
  GameObject* back = nullptr;
  for (GameObject* root : engine_.RootsInDrawOrder()) {
    for (BackControl* control : root->GetComponentsInChildren<BackControl>()) {
      GameObject& object = control->game_object();
      // The hit test returns the object itself only when nothing else takes the tap at its centre.
      if (engine_.HitTest(object.WorldRect().Centre()) == &object) back = &object;
    }
  }
  if (!back) return false;
  // A tap at its centre, so that it does exactly what the player's tap would.
  const Vec2 centre = back->WorldRect().Centre();
  PointerDown(centre);
  PointerUp(centre);
  return true;
}

bool Screen::AskToQuit(std::function<void()> on_quit) {
  DialogManager* dialogs = Find<DialogManager>(engine_);
  if (!dialogs) return false;
  // Rows: the question, the confirm caption, the cancel caption; columns ja, zh-Hant, en.
  std::vector<std::vector<std::string>> rows;
  if (auto text = engine_.resources().LoadText("app_text")) rows = ReadStageTextRows(*text);
  const size_t column = GameState::Of(engine_).test_language == kLanguageChinese   ? 1
                        : GameState::Of(engine_).test_language == kLanguageEnglish ? 2
                                                                          : 0;
  // A missing table, row or column reads as an empty string. Without a question no dialog opens;
  // an empty caption is passed on as it is.
  auto cell = [&](size_t row) { return row < rows.size() && column < rows[row].size() ? rows[row][column] : std::string(); };
  if (cell(0).empty()) return false;
  dialogs->ShowDialog(cell(0), cell(1), cell(2), [on_quit = std::move(on_quit)](int answer) {
    if (answer == 0) on_quit();
  });
  return true;
}

std::string WriteScreenshot(Engine& engine, AdNetwork* ads, const std::string& file) {
  std::string error;
  auto renderer = SdlRenderer::CreateOffscreen(engine.resources(), static_cast<int>(kCanvasWidth),
                                               static_cast<int>(kCanvasHeight), error);
  if (!renderer) return file + ": " + error;
  Screen(engine, ads).Draw(*renderer);
  renderer->EndFrame();
  return renderer->SavePng(file);
}

}  // namespace pb
