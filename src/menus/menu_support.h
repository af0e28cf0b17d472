#pragma once
// Helpers that the front-end screens share: the device-language mapping, the language and sound
// switches of the stage select and the bonus menu, scene changes, and the menus' settings.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/base/resources.h"
#include "platform/save/save_store.h"
#include "services/game_save.h"

namespace pb {

// The language index for a device language code: "ja" and "ko" give Japanese (-1), any Chinese
// ("zh", "zh-TW", "zh-CN", "zh-Hant" ...) gives Chinese (1), anything else, the empty code
// included, gives English (2). Only the part before the first "-" or "_" counts, in any case.
int LanguageIndexForDevice(std::string_view system_language);

// Position of a language in the per-language lists (pop-ups, switch pictures): 0 Japanese,
// 1 Chinese, 2 English; -1 for a value that is none of -1, 1 and 2.
int LanguageSlot(int language);

// The language after `language` on the switch: Japanese, Chinese, English, Japanese. A value that
// is none of those is returned unchanged.
int NextLanguage(int language);

// Shows `sprites[LanguageSlot(language)]` on `image`; a value outside the three languages, a
// missing image or a list too short for the slot leaves the image as it is.
void ShowLanguagePicture(Image* image, const std::vector<SpriteRef>& sprites, int language);

// IsSoundOn (services/game_save.h) tells whether the switches show sound on.

// Shows `sound_img[0]` on `sound_btn` while sound is on (IsSoundOn), otherwise `sound_img[1]`.
void ShowSoundPicture(SaveStore& store, Image* sound_btn, const std::vector<SpriteRef>& sound_img);

// The shared sound switch: from on, saves "bgm" and "se" as 0, sets both volumes to 0 and shows
// `sound_img[1]`; otherwise saves both as 100, sets both volumes to 100 and shows `sound_img[0]`.
void ToggleSound(SaveStore& store, Image* sound_btn, const std::vector<SpriteRef>& sound_img);

// The shared language switch: the next language goes to DataManager::test_language, its picture
// to `gengo_img`, and the value to "language". A value outside the three languages stays as it is
// and is saved again.
void SwitchLanguage(SaveStore& store, Image* gengo_img, const std::vector<SpriteRef>& gengo_sps);

// After a language switch: every LanguageText and LanguageImage of `caller`'s scene, switched on
// or not, shows the new display language at once (the player sees the switch take effect).
void ShowLanguageAgain(const Component& caller);

bool Contains(const std::vector<int>& list, int value);

// Loads scene `name` through the dialog manager's scene transition, run as a sequence on `caller`.
// Without a dialog manager (a scene started on its own in a test) the scene is loaded directly.
void GoSceneFrom(Component& caller, const std::string& name);

// Plays music / an effect through the sound manager, if there is one.
void PlayMenuBgm(int num);
void PlayMenuSe(int num);

// The information page's address, the setting "info_url" of content/settings.json. Throws
// std::runtime_error naming the file and the key when it cannot be read or is not a non-empty text.
std::string InfoUrlSetting(const Resources& resources);

// Throws std::runtime_error "<object path>: <type name>: <what>", which stops the run.
[[noreturn]] void ThrowMenuDataError(const Component& where, const std::string& what);

}  // namespace pb
