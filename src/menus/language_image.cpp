/*
 * Chooses one of three sprites by the display language held in GameState and puts it on the Image
 * beside the component, at start and whenever Apply is called again.
 */
#include "menus/language_image.h"

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/engine/image.h"
#include "services/data_manager.h"

namespace pb {

void LanguageImage::Describe(TypeInfo<LanguageImage>& t) {
  t.Field("sp_jp", &LanguageImage::sp_jp).Field("sp_ch", &LanguageImage::sp_ch).Field("sp_en", &LanguageImage::sp_en);
}

void LanguageImage::OnStart() { Apply(); }

void LanguageImage::Apply() {
  Image* image = game_object().GetComponent<Image>();
  if (!image) ThrowDataError(*this, "needs an Image on the same object");
  // Set first, so any value other than Chinese or English keeps the Japanese picture.
  image->sprite = sp_jp;
  if (GameState::Of(*this).test_language == kLanguageChinese) image->sprite = sp_ch;
  else if (GameState::Of(*this).test_language == kLanguageEnglish) image->sprite = sp_en;
}

}  // namespace pb
