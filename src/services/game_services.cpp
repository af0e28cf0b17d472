/*
 * Gives components short routes to the shared services, looking each one up at the time of the
 * call so that a scene without it still runs. Sound calls do nothing when no manager is found, and
 * a scene change falls back to a direct load. The sound switch and its picture both take their
 * state from the save store, which keeps them in step.
 */
#include "services/game_services.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "services/game_state.h"
#include "services/sound_manager.h"

namespace pb {

void ThrowDataError(const Component& where, const std::string& what) {
  throw GameDataError(where.game_object().Path() + ": " + where.type_name() + ": " + what);
}

// ---- sound ----

void PlayMusic(const Component& from, int num) {
  if (SoundManager* sound = Find<SoundManager>(from)) sound->PlayBGM(num);
}

void PlaySoundEffect(Engine& engine, int num) {
  if (SoundManager* sound = Find<SoundManager>(engine)) sound->PlaySE(num);
}

void PlaySoundEffect(const Component& from, int num) { PlaySoundEffect(from.engine(), num); }

bool ToggleSound(Engine& engine) {
  SaveStore& store = engine.save();
  // The new volume is the opposite of the saved state, not of what the manager is playing. It is
  // saved first, so the choice holds even when no sound manager exists.
  const float volume = IsSoundOn(store) ? kSoundOff : kSoundOn;
  store.SaveFloat(save_keys::kBgm, volume);
  store.SaveFloat(save_keys::kSe, volume);
  if (SoundManager* sound = Find<SoundManager>(engine)) {
    sound->SetBGM(volume);
    sound->SetSE(volume);
  }
  return volume != kSoundOff;
}

void ShowSoundPicture(const Engine& engine, Image* sound_btn, const std::vector<SpriteRef>& sound_img) {
  size_t slot = IsSoundOn(engine.save()) ? 0 : 1;
  if (sound_btn && slot < sound_img.size()) sound_btn->sprite = sound_img[slot];
}

// ---- scene changes ----

void GoSceneFrom(Component& caller, const std::string& name) {
  // The sequence belongs to the caller, so it advances only while that component can run it;
  // DialogManager::OnUpdate finishes a change cut off early.
  if (DialogManager* dialogs = Find<DialogManager>(caller)) caller.StartSequence(dialogs->GoScene(name));
  else caller.engine().scenes().LoadAsync(name);
}

// ---- clock ----

const Clock& ClockOf(const Engine& engine) {
  // Read-only: a clock that is never fixed or advanced tells the device's time.
  static const Clock device_clock;
  // The fallback is a function-level static, so the returned reference stays valid after the call
  // and is shared by all engines without a clock.
  return engine.platform().clock ? *engine.platform().clock : device_clock;
}

// ---- objects ----

GameObject* FindGameController(const Component& from) { return from.engine().FindWithTag(kGameControllerTag); }

void SwitchObjects(const std::vector<Handle<GameObject>>& on, const std::vector<Handle<GameObject>>& off) {
  // Copies: switching an object runs hooks that may change the lists' owner.
  auto on_copy = on;
  // Both lists are copied before the first switch, since a hook run by the first loop could
  // already change the second list.
  auto off_copy = off;
  for (const auto& o : on_copy)
    if (GameObject* object = o.Get()) object->SetActive(true);
  for (const auto& o : off_copy)
    if (GameObject* object = o.Get()) object->SetActive(false);
}

// Walks the UTF-8 bytes, stepping over one whole space character at a time. A space followed by an
// ideographic space moves i from 0 to 1 to 4, the end, and gives true. A multi-byte space cut
// short at the end matches neither pattern and counts as text.
bool IsBlankText(const std::string& text) {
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

bool Contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

std::string InfoUrlSetting(const Resources& resources) {
  return resources.RequiredStringSetting("info_url", "the address of the information page");
}

}  // namespace pb
