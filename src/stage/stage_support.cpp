/*
 * Backs the stage components' shared helpers: the lookup of the controller object by tag, sound
 * effects that are skipped without a sound manager, finish lists, the data error and the
 * blank-text test.
 */
#include "stage/stage_support.h"

#include "platform/engine/engine.h"
#include "services/sound_manager.h"

namespace pb {

void ThrowStageDataError(const Component& where, const std::string& what) {
  throw StageDataError(where.game_object().Path() + ": " + where.type_name() + ": " + what);
}

GameObject* FindGameController(const Component& from) { return from.engine().FindWithTag(kGameControllerTag); }

void PlaySoundEffect(int num) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(num);
}

void SwitchObjects(const std::vector<Handle<GameObject>>& on, const std::vector<Handle<GameObject>>& off) {
  // Copies: switching an object runs hooks that may change the lists' owner.
  auto on_copy = on;
  auto off_copy = off;
  // Switching on comes first, so an object named in both lists ends up off.
  for (const auto& o : on_copy)
    if (GameObject* object = o.Get()) object->SetActive(true);
  for (const auto& o : off_copy)
    if (GameObject* object = o.Get()) object->SetActive(false);
}

bool IsBlankText(const std::string& text) {
  // Advances by whole UTF-8 sequences; `compare` stops at the end of the text, so a cut-off space
  // sequence there matches nothing and counts as visible text.
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      i += 1;
    } else if (text.compare(i, 2, "\xC2\xA0") == 0) {
      i += 2;  // no-break space
    } else if (text.compare(i, 3, "\xE3\x80\x80") == 0) {
      i += 3;  // ideographic space
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace pb
