#pragma once
// DrawList: a frame's drawing calls as values. The engine draws its scenes into one; the renderer
// that shows the frame replays it. Two lists compare equal when they would draw the same frame, so
// a runner can skip a frame that shows nothing new.
#include <string>
#include <variant>
#include <vector>

#include "platform/render/renderer.h"

namespace pb {

class DrawList : public Renderer {
 public:
  struct Begin { Color clear; };
  struct Sprite { SpriteRef sprite; Rect dst; Color tint; bool is_fitted; };
  struct Fill { Rect dst; Color color; };
  struct Words { std::string text; Rect box; TextStyle style; };
  struct Language { std::string code; };
  using Call = std::variant<Begin, Sprite, Fill, Words, Language>;

  void BeginFrame(Color clear) override { calls_.emplace_back(Begin{clear}); }
  void DrawSprite(const SpriteRef& sprite, Rect dst, Color tint) override { calls_.emplace_back(Sprite{sprite, dst, tint, false}); }
  void DrawSpriteFitted(const SpriteRef& sprite, Rect dst, Color tint) override {
    calls_.emplace_back(Sprite{sprite, dst, tint, true});
  }
  void FillRect(Rect dst, Color color) override { calls_.emplace_back(Fill{dst, color}); }
  void DrawText(const std::string& text, Rect box, const TextStyle& style) override { calls_.emplace_back(Words{text, box, style}); }
  void EndFrame() override {}
  void SetTextLanguage(std::string code) override { calls_.emplace_back(Language{std::move(code)}); }
  // Text is laid out as the renderer that will replay the list lays it out (0 without one), so
  // that panels fitted to their text while the list is drawn get the heights that are shown.
  float TextHeight(const std::string& text, float width, const TextStyle& style) override {
    return layout_ ? layout_->TextHeight(text, width, style) : 0;
  }
  // `layout` must outlive the list, or be reset first; null for none.
  void MeasureWith(Renderer* layout) { layout_ = layout; }

  const std::vector<Call>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // The text language the frame draws in (the last one it sets), or empty.
  std::string TextLanguage() const;
  // Replaces every language the list sets with `code`.
  void SetLanguage(const std::string& code);
  bool operator==(const DrawList& other) const { return calls_ == other.calls_; }

  // Makes the same calls on `renderer`, in order. Does not end the frame.
  void ReplayOn(Renderer& renderer) const;

 private:
  // Rects and styles compare field by field (NaN never equals itself: such a frame is drawn again).
  friend bool operator==(const Begin& a, const Begin& b);
  friend bool operator==(const Sprite& a, const Sprite& b);
  friend bool operator==(const Fill& a, const Fill& b);
  friend bool operator==(const Words& a, const Words& b);
  friend bool operator==(const Language& a, const Language& b);

  std::vector<Call> calls_;
  Renderer* layout_ = nullptr;
};

}  // namespace pb
