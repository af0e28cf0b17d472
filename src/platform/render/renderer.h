#pragma once
// Renderer: what the widgets need to draw a frame on the 1080x1920 canvas. The SDL backend draws
// into a window or an offscreen surface; the null backend draws nothing.
#include <string>

#include "platform/base/resources.h"
#include "platform/base/geometry.h"

namespace pb {

enum class HAlign { kLeft, kCenter, kRight };
enum class VAlign { kTop, kMiddle, kBottom };

struct TextStyle {
  float font_size = 48;
  Color color{0.15f, 0.12f, 0.1f, 1};
  HAlign h_align = HAlign::kLeft;
  VAlign v_align = VAlign::kTop;
  float line_spacing = 1.25f;
  bool is_bold = false;
  // Characters (code points, line feeds included) drawn from the start of the text; -1 all. The
  // lines are those of the whole text, so a text being typed out never re-wraps.
  int visible_chars = -1;
};

class DrawList;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void BeginFrame(Color clear) = 0;
  // `sprite` rasterised at the size of `dst` (SVG) or scaled (PNG), multiplied by `tint`.
  virtual void DrawSprite(const SpriteRef& sprite, Rect dst, Color tint) = 0;
  // The same, keeping the picture's own shape: as large as fits in `dst`, centred.
  virtual void DrawSpriteFitted(const SpriteRef& sprite, Rect dst, Color tint) { DrawSprite(sprite, dst, tint); }
  virtual void FillRect(Rect dst, Color color) = 0;
  // UTF-8 text wrapped inside `box` with our line breaker; "\n" always breaks.
  virtual void DrawText(const std::string& text, Rect box, const TextStyle& style) = 0;
  // The height DrawText's lines take for `text` wrapped at `width` (line count times the line
  // advance); 0 when this renderer lays out nothing.
  virtual float TextHeight(const std::string& /*text*/, float /*width*/, const TextStyle& /*style*/) { return 0; }
  virtual void EndFrame() = 0;
  // Whether the frame just ended showed a picture only for now (one still being made, or a size
  // in motion drawn from a near one): the same draws must be replayed soon, even on a still
  // screen, or the stand-in stays.
  virtual bool HasStandIns() const { return false; }
  // Between a frame's draws and its EndFrame: waits for the pictures this frame left out because
  // they were still being made. True when there were any; the frame's draws, replayed after a
  // new BeginFrame, then show them. For a frame with no pace to keep (a window's first).
  virtual bool WaitForLatePictures() { return false; }
  // Before the draws of the first frame a window shows, with all of them: pictures the scene's
  // graphics did not name (chosen by its code at start) may be got ready beside the scene's.
  virtual void PrepareFirstFrame(const DrawList& /*draws*/) {}
  // The language of the text drawn from now on, which picks the typeface: codes starting with
  // "zh" ("zh-Hant", "zh-TW") draw Traditional Chinese glyph forms; "en" a Latin face (a text
  // with characters it lacks falls back to the Japanese face); every other code ("ja") the
  // Japanese ones. A new renderer starts with "ja".
  virtual void SetTextLanguage(std::string code) = 0;
};

class NullRenderer : public Renderer {
 public:
  void BeginFrame(Color) override {}
  void DrawSprite(const SpriteRef&, Rect, Color) override {}
  void FillRect(Rect, Color) override {}
  void DrawText(const std::string&, Rect, const TextStyle&) override {}
  void EndFrame() override {}
  void SetTextLanguage(std::string) override {}
};

}  // namespace pb
