#include "app/frame_step.h"

#include <iostream>
#include <variant>
#include <vector>

#include "platform/web/web_bridge.h"

namespace pb {

// The frame's drawing calls as values, so that two frames can be compared and one replayed.
class FrameStep::DrawList : public Renderer {
 public:
  struct Begin { Color clear; };
  struct Sprite { SpriteRef sprite; Rect dst; Color tint; bool is_fitted; };
  struct Fill { Rect dst; Color color; };
  struct Words { std::string text; Rect box; TextStyle style; };
  struct Language { std::string code; };
  using Call = std::variant<Begin, Sprite, Fill, Words, Language>;

  void BeginFrame(Color clear) override { calls_.push_back(Begin{clear}); }
  void DrawSprite(const SpriteRef& sprite, Rect dst, Color tint) override { calls_.push_back(Sprite{sprite, dst, tint, false}); }
  void DrawSpriteFitted(const SpriteRef& sprite, Rect dst, Color tint) override {
    calls_.push_back(Sprite{sprite, dst, tint, true});
  }
  void FillRect(Rect dst, Color color) override { calls_.push_back(Fill{dst, color}); }
  void DrawText(const std::string& text, Rect box, const TextStyle& style) override { calls_.push_back(Words{text, box, style}); }
  void EndFrame() override {}
  void SetTextLanguage(std::string code) override { calls_.push_back(Language{std::move(code)}); }

  void Clear() { calls_.clear(); }
  // The text language the frame draws in (the last one it sets), or empty.
  std::string TextLanguage() const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
      if (auto* c = std::get_if<Language>(&*it)) return c->code;
    return "";
  }
  void SetLanguage(const std::string& code) {
    for (Call& call : calls_)
      if (auto* c = std::get_if<Language>(&call)) c->code = code;
  }
  bool operator==(const DrawList& other) const { return calls_ == other.calls_; }

  void ReplayOn(Renderer& renderer) const {
    for (const Call& call : calls_) {
      if (auto* c = std::get_if<Begin>(&call)) renderer.BeginFrame(c->clear);
      else if (auto* c = std::get_if<Sprite>(&call)) {
        if (c->is_fitted) renderer.DrawSpriteFitted(c->sprite, c->dst, c->tint);
        else renderer.DrawSprite(c->sprite, c->dst, c->tint);
      } else if (auto* c = std::get_if<Fill>(&call)) renderer.FillRect(c->dst, c->color);
      else if (auto* c = std::get_if<Words>(&call)) renderer.DrawText(c->text, c->box, c->style);
      else if (auto* c = std::get_if<Language>(&call)) renderer.SetTextLanguage(c->code);
    }
  }

 private:
  static bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
  static bool Same(const TextStyle& a, const TextStyle& b) {
    return a.font_size == b.font_size && a.color == b.color && a.h_align == b.h_align && a.v_align == b.v_align &&
           a.line_spacing == b.line_spacing && a.is_bold == b.is_bold;
  }
  friend bool operator==(const Begin& a, const Begin& b) { return a.clear == b.clear; }
  friend bool operator==(const Sprite& a, const Sprite& b) {
    return a.sprite == b.sprite && Same(a.dst, b.dst) && a.tint == b.tint && a.is_fitted == b.is_fitted;
  }
  friend bool operator==(const Fill& a, const Fill& b) { return Same(a.dst, b.dst) && a.color == b.color; }
  friend bool operator==(const Words& a, const Words& b) { return a.text == b.text && Same(a.box, b.box) && Same(a.style, b.style); }
  friend bool operator==(const Language& a, const Language& b) { return a.code == b.code; }

  std::vector<Call> calls_;
};

FrameStep::FrameStep(GameSession& session, Renderer* renderer)
    : session_(session),
      renderer_(renderer),
      screen_(session.engine(), session.ads()),
      drawn_(std::make_unique<DrawList>()),
      drawing_(std::make_unique<DrawList>()) {}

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
    drawing_->ReplayOn(*renderer_);
    renderer_->EndFrame();
    std::swap(drawing_, drawn_);
    is_redraw_due_ = false;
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
