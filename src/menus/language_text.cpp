/*
 * Chooses one of three strings by the display language held in GameState and writes it into the
 * Text beside the component, at start and on every later Apply.
 */
#include "menus/language_text.h"

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"

namespace pb {

void LanguageText::Describe(TypeInfo<LanguageText>& t) {
  t.Field("text_jp", &LanguageText::text_jp).Field("text_ch", &LanguageText::text_ch).Field("text_en", &LanguageText::text_en);
}

void LanguageText::OnStart() { Apply(); }

void LanguageText::Apply() {
  Text* text = game_object().GetComponent<Text>();
  if (!text) ThrowDataError(*this, "needs a Text on the same object");
  // Japanese is the fallback branch, so an unknown language value still shows words.
  text->text = GameState::Of(*this).test_language == kLanguageChinese   ? text_ch
               : GameState::Of(*this).test_language == kLanguageEnglish ? text_en
                                                                : text_jp;
}

}  // namespace pb
