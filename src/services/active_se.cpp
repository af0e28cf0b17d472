#include "services/active_se.h"

#include "services/sound_manager.h"

namespace pb {

void ActiveSE::OnEnable() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(se);
}

}  // namespace pb
