/*
 * Passes se to PlaySoundEffect on every enable, reading it afresh.
 */
#include "services/active_se.h"

#include "services/game_services.h"

namespace pb {

void ActiveSE::OnEnable() {
  PlaySoundEffect(*this, se);
}

}  // namespace pb
