#include "services/active_bgm.h"

#include "services/sound_manager.h"

namespace pb {

void ActiveBgm::OnEnable() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGM(bgm);
}

}  // namespace pb
