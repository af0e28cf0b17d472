/*
 * Passes se_num to PlaySoundEffect on every click, reading it afresh.
 */
#include "services/button_se.h"

#include "services/game_services.h"

namespace pb {

void ButtonSe::OnClick() {
  PlaySoundEffect(*this, se_num);
}

}  // namespace pb
