#pragma once
// LanguageText: the menus' counterpart of LanguageImage for words. It puts one of three texts into
// its object's Text by the display language, once, when the object starts: text_jp, replaced by
// text_ch for language 1 or text_en for language 2 (any other value shows Japanese). A language
// switch on the screen applies it again (ShowLanguageAgain).
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class LanguageText : public Component {
 public:
  std::string text_jp, text_ch, text_en;

  static void Describe(TypeInfo<LanguageText>& t);
  // Stops the run when the object has no Text.
  void OnStart() override;
  // Puts the text of the current display language into the Text.
  void Apply();
};

}  // namespace pb
