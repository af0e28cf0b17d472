/*
 * Being switched on starts a sequence that polls MessageWait and, once it is false, calls GameOver
 * with num.
 */
#include "stage/game_over_controller.h"

#include "services/game_services.h"

namespace pb {

void GameOverController::Describe(TypeInfo<GameOverController>& t) {
  t.Field("scontroller", &GameOverController::scontroller).Field("num", &GameOverController::num);
}

void GameOverController::OnEnable() { StartSequence(WaitForBoxThenGameOver()); }

Sequence GameOverController::WaitForBoxThenGameOver() {
  while (true) {
    StageController* stage = scontroller.Get();
    // This is checked on each pass, so a controller lost during the wait ends in a data error too.
    if (!stage) ThrowDataError(*this, "scontroller names no StageController");
    if (!stage->MessageWait()) {
      stage->GameOver(num);
      co_return;
    }
    co_await NextFrame{};
  }
}

}  // namespace pb
