#pragma once
// Screen: what the player sees and touches, on top of the engine's scenes.
//
// Drawing, bottom to top: the scenes (DrawFrame), the ad banner at the bottom centre, the
// full-screen ad overlay (its title, the countdown, then the close button). While the start-up
// splash shows, it covers everything: a warm background and the game's name.
//
// Input: while an ad overlay is up it takes every tap (AdNetwork::TapAt, at the release) and the
// game gets none, not even the release of a press that began before the overlay came up (that
// press ends without a click). While the splash shows, presses are dropped with their releases.
// Otherwise presses and releases go to the engine.
//
// The back action (Esc on the desktop, the phone's back gesture in a browser) does what the
// player would tap to go back: it closes an ad overlay, answers an open dialog with its cancel
// button (or its only button), or taps the top-most BackControl on screen that is not covered.
// During a scene change and the start-up splash it does nothing.
#include <functional>
#include <string>

#include "platform/ads/ad_network.h"
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"

namespace pb {

class Screen {
 public:
  // `ads` may be null (no ads drawn, none take input). Both must outlive the screen.
  Screen(Engine& engine, AdNetwork* ads) : engine_(engine), ads_(ads) {}

  // Begins the frame on `renderer` and draws it; the caller ends it (a window presents it).
  void Draw(Renderer& renderer) const;

  // Canvas coordinates.
  void PointerDown(Vec2 point);
  void PointerUp(Vec2 point);
  // The back action. Returns false when nothing on screen goes back (the title): the caller
  // decides, for example by asking whether to quit.
  bool Back();
  // Opens the game's dialog asking whether to quit, in the display language; `on_quit` runs when
  // the player confirms. Returns false when the scene has no dialog to ask with.
  bool AskToQuit(std::function<void()> on_quit);

  // The name on the splash.
  static constexpr const char* kGameName = "Puzzlebox";

 private:
  enum class Press { kNone, kGame, kOverlay, kDropped };

  bool IsOverlayUp() const { return ads_ && ads_->Overlay().has_value(); }

  Engine& engine_;
  AdNetwork* ads_;
  Press press_ = Press::kNone;
};

// Draws the current state (as Screen::Draw does) on an offscreen 1080x1920 software renderer, in
// the typeface of the engine's system language, and writes it to `file` as PNG. Needs no display.
// Returns an error naming the file, or empty.
std::string WriteScreenshot(Engine& engine, AdNetwork* ads, const std::string& file);

}  // namespace pb
