/*
 * Shared helpers for the menu screens: language mapping and switching, the sound switch, scene
 * changes, music and effects, and data errors. The saved "bgm" value is what decides whether sound
 * counts as on, while the current language lives in DataManager::test_language. The switches
 * change the running state and the saved value together. After SwitchLanguage, ShowLanguageAgain
 * is needed for the scene's language components to pick up the new value.
 */
#include "menus/menu_support.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "menus/language_image.h"
#include "menus/language_text.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_builder.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "services/sound_manager.h"

namespace pb {

namespace {
// IsSoundOn compares for exact equality with this value, so any other saved volume, 50 for
// instance, counts as off.
constexpr float kSoundOn = 100;
constexpr float kSoundOff = 0;
}  // namespace

int LanguageIndexForDevice(std::string_view system_language) {
  // A code without "-" or "_" gives npos, and substr then keeps all of it.
  std::string base(system_language.substr(0, system_language.find_first_of("-_")));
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
  // A negative slot has to be ruled out before the cast to size_t, which would turn it into a huge
  // index.
  if (!image || slot < 0 || static_cast<size_t>(slot) >= sprites.size()) return;
  image->sprite = sprites[slot];
}

// With no saved volume the default equals kSoundOn, so a fresh save starts with sound on.
bool IsSoundOn(SaveStore& store) { return LoadFloatOr(store, save_keys::kBgm, kSoundOn) == kSoundOn; }

void ShowSoundPicture(SaveStore& store, Image* sound_btn, const std::vector<SpriteRef>& sound_img) {
  size_t slot = IsSoundOn(store) ? 0 : 1;
  if (sound_btn && slot < sound_img.size()) sound_btn->sprite = sound_img[slot];
}

void ToggleSound(SaveStore& store, Image* sound_btn, const std::vector<SpriteRef>& sound_img) {
  // Read before the saves below; afterwards IsSoundOn would already report the new state.
  bool was_on = IsSoundOn(store);
  float volume = was_on ? kSoundOff : kSoundOn;
  store.SaveFloat(save_keys::kBgm, volume);
  store.SaveFloat(save_keys::kSe, volume);
  // Without a sound manager the choice is still saved and the picture still changes.
  if (SoundManager* sound = SoundManager::Instance()) {
    sound->SetBGM(volume);
    sound->SetSE(volume);
  }
  // The slot is that of the new state: sound that was on now shows picture 1.
  size_t slot = was_on ? 1 : 0;
  if (sound_btn && slot < sound_img.size()) sound_btn->sprite = sound_img[slot];
}

void SwitchLanguage(SaveStore& store, Image* gengo_img, const std::vector<SpriteRef>& gengo_sps) {
  int language = NextLanguage(DataManager::test_language);
  // Has to be stored before ShowLanguageAgain runs.
  DataManager::test_language = language;
  ApplyTextLanguage(language);
  ShowLanguagePicture(gengo_img, gengo_sps, language);
  store.SaveInt(save_keys::kLanguage, language);
}

void ShowLanguageAgain(const Component& caller) {
  const Scene* scene = caller.game_object().scene();
  if (!scene) return;
  for (const auto& root : scene->roots()) {
    for (LanguageText* text : root->GetComponentsInChildren<LanguageText>(true)) text->Apply();
    for (LanguageImage* image : root->GetComponentsInChildren<LanguageImage>(true)) image->Apply();
  }
}

bool Contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

void GoSceneFrom(Component& caller, const std::string& name) {
  if (DialogManager* dialogs = DialogManager::Instance()) caller.StartSequence(dialogs->GoScene(name));
  else caller.engine().scenes().LoadAsync(name);
}

void PlayMenuBgm(int num) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGM(num);
}

void PlayMenuSe(int num) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(num);
}

std::string InfoUrlSetting(const Resources& resources) {
  return resources.RequiredStringSetting("info_url", "the address of the information page");
}

void ThrowMenuDataError(const Component& where, const std::string& what) {
  // The message begins with the object's path and type name, so the faulty scene entry can be
  // found.
  throw std::runtime_error(where.game_object().Path() + ": " + where.type_name() + ": " + what);
}

}  // namespace pb
