#pragma once
// SdlRenderer: the Renderer on SDL2, for a window and for offscreen frames (screenshots, tests).
//
// - The 1080x1920 canvas is scaled into the output with CanvasViewport: uniformly, centred, with
//   dark bars on what is left over; nothing is drawn on the bars.
// - Sprites: SVG is rasterised at the pixel size it covers on the output, so it stays sharp at any
//   window size, and cached by (name, width, height); PNG is loaded once and scaled. The tint
//   multiplies colour and alpha. Pictures without transparency and opaque fills are copied without
//   blending; no picture is rasterised beyond 4 outputs in either direction.
// - A loading scene's pictures are rasterised by preloader() on the loader's worker, and made
//   into textures a few ms of each frame while it waits to activate. When it becomes active, the
//   textures its graphics do not draw are released before its first frame; those they draw
//   (hidden ones too) are kept while it lasts. A new size of a picture already
//   made at another is made on a thread of its own and drawn from the nearest size meanwhile.
// - Text: lines are broken with BreakLines at the canvas size of the font, so a text wraps the
//   same in every window; each line is then drawn with the font at its output pixel size, white,
//   and tinted. Faces are the generated fonts/gen/ files (see SetTextLanguage for which one); until the
//   font build has made them, the system's Noto Sans CJK stands in, with one warning.
// - A frame's draws are gathered and drawn when it ends (or is read back). Where the output keeps
//   its pixels between frames (SDL's software renderer, offscreen surfaces), only the regions
//   where the frame's primitives differ from the last frame's are drawn again, clipped; a frame
//   that is the last with more put in (an overlay, a dialog) draws only those over it, and again
//   only where the rest changed or lies above them. The pixels are the same as drawing the whole
//   frame. Other outputs draw every frame whole.
// - Everything else cached (rasterised sprites, fonts, drawn lines, layouts) that has not been used for
//   120 frames (two seconds) is dropped, so animated sizes and old texts do not pile up. When the
//   next scene begins to load, the pictures and lines the scene on screen did not draw in its last
//   frame go at once (its graphics' hidden ones stay), and the freed memory goes back to the system.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/scene_preloader.h"
#include "platform/render/canvas_viewport.h"
#include "platform/render/pixel_image.h"
#include "platform/render/renderer.h"

struct SDL_Renderer;

namespace pb {

class PicturePreloader;

// One line of laid-out text, in canvas coordinates.
struct TextLine {
  std::string text;
  Rect rect;             // the line's extent: its measured width, and the font's height
  float baseline = 0;    // y of the baseline the glyphs sit on
};

class SdlRenderer : public Renderer {
 public:
  // Draws on `renderer`, which must outlive this object. `resources` finds sprites and fonts.
  // `preloader`, when given, is one that began preparing the first scene before the renderer was
  // made (for an output of the size it was told); otherwise the renderer makes its own.
  SdlRenderer(SDL_Renderer* renderer, const Resources& resources, std::shared_ptr<PicturePreloader> preloader = nullptr);
  // SDL's software renderer on a width x height surface of its own; needs no video driver. Null,
  // with the reason in `error`, when SDL cannot make it.
  static std::unique_ptr<SdlRenderer> CreateOffscreen(const Resources& resources, int width, int height,
                                                      std::string& error);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void BeginFrame(Color clear) override;
  void DrawSprite(const SpriteRef& sprite, Rect dst, Color tint) override;
  void FillRect(Rect dst, Color color) override;
  void DrawText(const std::string& text, Rect box, const TextStyle& style) override;
  float TextHeight(const std::string& text, float width, const TextStyle& style) override;
  // Presents the frame (on a window). An offscreen surface keeps the frame until the next BeginFrame.
  void EndFrame() override;
  bool HasStandIns() const override;
  bool WaitForLatePictures() override;
  void PrepareFirstFrame(const DrawList& draws) override;
  void SetTextLanguage(std::string code) override;
  void DrawSpriteFitted(const SpriteRef& sprite, Rect dst, Color tint) override;

  // The lines DrawText would draw for `text` in `box`, where it would put them. Empty when no
  // font can be opened.
  std::vector<TextLine> LayOutText(const std::string& text, Rect box, const TextStyle& style);
  // The output's pixels as drawn since BeginFrame. On a window, call it before EndFrame (a
  // presented frame is gone). Nothing, with the reason in `error`, when SDL cannot read them.
  std::optional<PixelImage> ReadPixels(std::string& error);
  // ReadPixels written as a PNG file. Returns an error naming the file, or empty.
  std::string SavePng(const std::filesystem::path& file);

  // Off: every frame is drawn whole (to compare, or to time the whole frame's drawing).
  void SetPartialRedraw(bool is_on);
  // The output pixels the last drawn frame drew over (a region drawn twice counts twice).
  int64_t redrawn_pixels() const;

  // The pixel bytes the renderer holds, by what they are for (a benchmark's account of memory).
  struct Holdings {
    int64_t picture_bytes = 0;   // textures of pictures, over every size
    int64_t line_bytes = 0;      // textures of drawn text lines
    int64_t strip_bytes = 0;     // the strips translucent fills are copied from
    int64_t prepared_bytes = 0;  // pictures prepared for a loading scene, not yet textures
    size_t pictures = 0, lines = 0, prepared = 0;
  };
  Holdings holdings() const;

  // Where the renderer's time went from the end of the frame before to the end of the last one,
  // in ms of wall time and counts (a benchmark's account of a slow frame): textures made ahead for
  // a loading scene, textures made at a draw from ready pictures, pictures made on the main thread
  // (read and rasterised, or waited for), text lines rasterised, layouts measured, fonts opened,
  // and drawing and presenting the frame's primitives.
  struct FrameCosts {
    double ahead_ms = 0, prepared_ms = 0, made_ms = 0, line_ms = 0, layout_ms = 0, font_ms = 0, flush_ms = 0, present_ms = 0;
    int ahead = 0, prepared = 0, made = 0, lines = 0, layouts = 0, fonts = 0;
  };
  FrameCosts last_frame_costs() const;

  // Where the canvas lies on the output in the current frame (set by BeginFrame).
  const CanvasViewport& viewport() const;

  // Prepares the pictures of a loading scene off the main thread; give it to the SceneManager.
  // Lives as long as the last holder, so a load still under way may outlive the renderer.
  std::shared_ptr<ScenePreloader> preloader() const;

 private:
  struct Impl;
  explicit SdlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pb
