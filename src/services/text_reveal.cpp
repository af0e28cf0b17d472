/*
 * Each update compares the widget's text with the copy it last began revealing; a mismatch
 * restarts the letter count. Progress is kept as a fraction in shown_, and its whole part, capped
 * at total_, becomes visible_chars, where -1 means that nothing is being typed. Texts that reached
 * their end are remembered and show whole when they come back.
 */
#include "services/text_reveal.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/render/line_breaker.h"
#include "services/options_manager.h"

namespace pb {

namespace {
constexpr size_t kMaxRemembered = 512;  // a scene's worth of lines
}

void TextReveal::Describe(TypeInfo<TextReveal>& t) {
  t.Field("catcher", &TextReveal::catcher).Operation("ShowAll", &TextReveal::ShowAll);
}

Text* TextReveal::Widget() const { return game_object().GetComponent<Text>(); }

void TextReveal::SetCatcher(bool is_on) {
  if (GameObject* c = catcher.Get(); c && c->is_active_self() != is_on) c->SetActive(is_on);
}

bool TextReveal::IsTyping() const {
  const Text* text = Widget();
  return text && text->visible_chars >= 0 && text->revealing == text->text && text->visible_chars < total_;
}

void TextReveal::OnUpdate(double dt) {
  Text* text = Widget();
  if (!text) return;
  const double speed = OptionsManager::LettersPerSecond(OptionsManager::Current(engine()).message_speed);
  if (speed <= 0) {
    text->visible_chars = -1;
    text->revealing.clear();
    SetCatcher(false);
    return;
  }
  if (text->revealing != text->text || text->visible_chars < 0) {
    // A new text (or typing just switched on): start from the first letter.
    text->revealing = text->text;
    total_ = static_cast<int>(Utf8Count(text->text));
    // A remembered text starts at total_ and is whole in this same frame; a new one starts at 0
    // and gains letters from the next update.
    shown_ = read_.count(text->text) ? total_ : 0;
  } else {
    shown_ += speed * dt;
  }
  text->visible_chars = std::min(total_, static_cast<int>(std::floor(shown_)));
  SetCatcher(text->visible_chars < total_);
  if (text->visible_chars == total_) Remember(text->text);
}

void TextReveal::Remember(const std::string& text) {
  if (read_.size() >= kMaxRemembered) read_.clear();
  read_.insert(text);
}

void TextReveal::ShowAll() {
  Text* text = Widget();
  if (text && text->visible_chars >= 0) {
    text->revealing = text->text;
    total_ = static_cast<int>(Utf8Count(text->text));
    shown_ = total_;
    text->visible_chars = total_;
    Remember(text->text);
  }
  SetCatcher(false);
}

// A box that closes and opens again with the same line types it again.
void TextReveal::OnDisable() {
  // The emptied copy makes the next update start over; a line that had reached its end is in read_
  // and then shows whole.
  if (Text* text = Widget(); text && text->visible_chars >= 0) text->revealing.clear();
  SetCatcher(false);
}

}  // namespace pb
