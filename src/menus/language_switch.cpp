/*
 * Maps device codes and language values to list slots, and carries out a language switch.
 * SwitchLanguage moves GameState::test_language one step on and saves it; ShowLanguageAgain then
 * makes the scene's components read that shared value again, so it has to be called after the
 * switch.
 */
#include "menus/language_switch.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "menus/language_image.h"
#include "menus/language_text.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "services/data_manager.h"
#include "services/game_save.h"
#include "services/game_state.h"

namespace pb {

int LanguageIndexForDevice(std::string_view system_language) {
  // Without a separator find_first_of gives npos and substr keeps the whole code; "zh-Hant" is cut
  // to "zh".
  std::string base(system_language.substr(0, system_language.find_first_of("-_")));
  // The unsigned char parameter matters: tolower is undefined for negative char values other than
  // EOF.
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  if (base == "ja" || base == "ko") return kLanguageJapanese;
  if (base == "zh") return kLanguageChinese;
  return kLanguageEnglish;
}

int LanguageSlot(int language) {
  switch (language) {
    case kLanguageJapanese: return 0;
    case kLanguageChinese: return 1;
    case kLanguageEnglish: return 2;
    default: return -1;
  }
}

int NextLanguage(int language) {
  switch (language) {
    case kLanguageJapanese: return kLanguageChinese;
    case kLanguageChinese: return kLanguageEnglish;
    case kLanguageEnglish: return kLanguageJapanese;
    default: return language;
  }
}

void ShowLanguagePicture(Image* image, const std::vector<SpriteRef>& sprites, int language) {
  int slot = LanguageSlot(language);
  // The sign is tested before the cast, since -1 as size_t would be a huge number.
  if (!image || slot < 0 || static_cast<size_t>(slot) >= sprites.size()) return;
  image->sprite = sprites[slot];
}

void SwitchLanguage(Engine& engine, Image* gengo_img, const std::vector<SpriteRef>& gengo_sps) {
  GameState& state = GameState::Of(engine);
  int language = NextLanguage(state.test_language);
  state.test_language = language;
  ApplyTextLanguage(engine, language);
  ShowLanguagePicture(gengo_img, gengo_sps, language);
  // An unknown value such as 5 passes through NextLanguage unchanged and is written back as 5.
  engine.save().SaveInt(save_keys::kLanguage, language);
}

void ShowLanguageAgain(const Component& caller) {
  const Scene* scene = caller.game_object().scene();
  if (!scene) return;
  for (const auto& root : scene->roots()) {
    for (LanguageText* text : root->GetComponentsInChildren<LanguageText>(true)) text->Apply();
    for (LanguageImage* image : root->GetComponentsInChildren<LanguageImage>(true)) image->Apply();
  }
}

}  // namespace pb
