/*
 * Compares, edits and replays a recorded sequence of renderer calls. Each entry of calls_ is a
 * variant holding one call's arguments, and the order of the entries is the order of drawing.
 * ReplayOn turns them back into calls on a renderer, while the language methods read or rewrite
 * the recorded language entries.
 */
#include "platform/render/draw_list.h"

namespace pb {

namespace {
// The floats are compared exactly, so a rect moved by a fraction of a pixel counts as different.
bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool Same(const TextStyle& a, const TextStyle& b) {
  return a.font_size == b.font_size && a.color == b.color && a.h_align == b.h_align && a.v_align == b.v_align &&
         a.line_spacing == b.line_spacing && a.is_bold == b.is_bold;
}
}  // namespace

bool operator==(const DrawList::Begin& a, const DrawList::Begin& b) { return a.clear == b.clear; }
bool operator==(const DrawList::Sprite& a, const DrawList::Sprite& b) {
  return a.sprite == b.sprite && Same(a.dst, b.dst) && a.tint == b.tint && a.is_fitted == b.is_fitted;
}
bool operator==(const DrawList::Fill& a, const DrawList::Fill& b) { return Same(a.dst, b.dst) && a.color == b.color; }
bool operator==(const DrawList::Words& a, const DrawList::Words& b) {
  return a.text == b.text && Same(a.box, b.box) && Same(a.style, b.style);
}
bool operator==(const DrawList::Language& a, const DrawList::Language& b) { return a.code == b.code; }

std::string DrawList::TextLanguage() const {
  // Searching from the back finds the language in force at the end of the list; with none recorded
  // the result is empty.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (auto* c = std::get_if<Language>(&*it)) return c->code;
  return "";
}

// Rewrites every recorded language call in place. A list without one is left as it is, since no
// call is added.
void DrawList::SetLanguage(const std::string& code) {
  for (Call& call : calls_)
    if (auto* c = std::get_if<Language>(&call)) c->code = code;
}

void DrawList::ReplayOn(Renderer& renderer) const {
  for (const Call& call : calls_) {
    if (auto* c = std::get_if<Begin>(&call)) renderer.BeginFrame(c->clear);
    else if (auto* c = std::get_if<Sprite>(&call)) {
      // Both kinds of sprite drawing share one record, and this flag decides which call is made.
      if (c->is_fitted) renderer.DrawSpriteFitted(c->sprite, c->dst, c->tint);
      else renderer.DrawSprite(c->sprite, c->dst, c->tint);
    } else if (auto* c = std::get_if<Fill>(&call)) renderer.FillRect(c->dst, c->color);
    else if (auto* c = std::get_if<Words>(&call)) renderer.DrawText(c->text, c->box, c->style);
    else if (auto* c = std::get_if<Language>(&call)) renderer.SetTextLanguage(c->code);
  }
}

}  // namespace pb
