#include "menus/language_text.h"

#include "menus/menu_support.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"

namespace pb {

void LanguageText::Describe(TypeInfo<LanguageText>& t) {
  t.Field("text_jp", &LanguageText::text_jp).Field("text_ch", &LanguageText::text_ch).Field("text_en", &LanguageText::text_en);
}

void LanguageText::OnStart() { Apply(); }

void LanguageText::Apply() {
  Text* text = game_object().GetComponent<Text>();
  if (!text) ThrowMenuDataError(*this, "needs a Text on the same object");
  text->text = DataManager::test_language == kLanguageChinese   ? text_ch
               : DataManager::test_language == kLanguageEnglish ? text_en
                                                                : text_jp;
}

}  // namespace pb
