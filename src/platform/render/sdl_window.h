#pragma once
// SdlWindow: a resizable desktop window with a vsync'd renderer, and its input as the game reads
// it: pointer presses and releases in canvas coordinates, quit and back requests.
//
// Mouse (left button) and touch both act as the one pointer: while a press is held, other fingers
// and buttons are ignored, and the touch events SDL mirrors as mouse events are dropped, so one
// tap never counts twice. Positions undo the letterbox scaling of the renderer's viewport and may
// lie outside the canvas when the pointer is on a bar.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/resources.h"
#include "platform/render/sdl_renderer.h"

namespace pb {

struct WindowEvent {
  enum class Kind {
    kQuit,         // the window was closed
    kBack,         // the back action: Escape, Android's back key, the browser-back key
    kRedraw,       // the window was exposed or resized: what it shows must be drawn again
    kPointerDown,
    kPointerUp,
  };
  Kind kind = Kind::kQuit;
  Vec2 point;  // canvas coordinates, for pointer events
};

class SdlWindow {
 public:
  // Opens a window of width x height screen pixels (portrait for the game). Null, with the reason
  // in `error`, if there is no display or SDL cannot make a renderer.
  // `preloader`, when given, is the one its renderer takes (see SdlRenderer).
  static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height, const Resources& resources,
                                         std::string& error, std::shared_ptr<PicturePreloader> preloader = nullptr);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SdlRenderer& renderer();
  // Whether the renderer claims to wait for the display's refresh when it presents (the software
  // renderer claims it and does not wait).
  bool has_vsync() const;
  // The refresh rate of the window's display in Hz, or 0 when the display does not say.
  int refresh_hz() const;
  // The events that arrived since the last call, in order.
  std::vector<WindowEvent> PollEvents();

 private:
  struct Impl;
  explicit SdlWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pb
