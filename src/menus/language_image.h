#pragma once
// LanguageImage: shows one of three pictures on its object's Image by the display language. The
// choice is made when the object starts, and again when a language switch on the screen asks for
// it (ShowLanguageAgain).
#include "platform/engine/component.h"
#include "platform/base/resources.h"
#include "platform/engine/type_info.h"

namespace pb {

class LanguageImage : public Component {
 public:
  SpriteRef sp_jp, sp_ch, sp_en;

  static void Describe(TypeInfo<LanguageImage>& t);
  // sp_jp, replaced by sp_ch for language 1 or sp_en for language 2. Stops the run when the object
  // has no Image.
  void OnStart() override;
  // Shows the picture of the current display language.
  void Apply();
};

}  // namespace pb
