#pragma once
// The front end's language handling: the device-language mapping, the per-language picture slots,
// and the language switch of the stage select and the bonus menu.
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/base/resources.h"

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

// The shared language switch: the next language goes to GameState::test_language, its picture to
// `gengo_img`, and the value to "language". A value outside the three languages stays as it is
// and is saved again.
void SwitchLanguage(Engine& engine, Image* gengo_img, const std::vector<SpriteRef>& gengo_sps);

// After a language switch: every LanguageText and LanguageImage of `caller`'s scene, switched on
// or not, shows the new display language at once (the player sees the switch take effect).
void ShowLanguageAgain(const Component& caller);

}  // namespace pb
