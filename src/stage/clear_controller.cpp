/*
 * Being switched on starts a sequence that polls MessageWait and calls Clear once it is false.
 */
#include "stage/clear_controller.h"

#include "services/game_services.h"

namespace pb {

void ClearController::Describe(TypeInfo<ClearController>& t) { t.Field("scontroller", &ClearController::scontroller); }

void ClearController::OnEnable() { StartSequence(WaitForBoxThenClear()); }

Sequence ClearController::WaitForBoxThenClear() {
  while (true) {
    // The handle is resolved anew after each NextFrame, so no raw pointer is held across a
    // suspension.
    StageController* stage = scontroller.Get();
    if (!stage) ThrowDataError(*this, "scontroller names no StageController");
    if (!stage->MessageWait()) {
      stage->Clear();
      co_return;
    }
    co_await NextFrame{};
  }
}

}  // namespace pb
