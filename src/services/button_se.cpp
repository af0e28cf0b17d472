#include "services/button_se.h"

#include "services/sound_manager.h"

namespace pb {

void ButtonSe::OnClick() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(se_num);
}

}  // namespace pb
