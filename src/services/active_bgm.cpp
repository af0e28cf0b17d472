/*
 * Passes bgm to PlayMusic on every enable, reading it afresh.
 */
#include "services/active_bgm.h"

#include "services/game_services.h"

namespace pb {

void ActiveBgm::OnEnable() {
  PlayMusic(*this, bgm);
}

}  // namespace pb
