#include "menus/opning_controller.h"

#include "menus/menu_support.h"

namespace pb {

void OpningController::Describe(TypeInfo<OpningController>& t) {
  t.Operation("GoStageSelect", &OpningController::GoStageSelect);
}

void OpningController::GoStageSelect() { GoSceneFrom(*this, "StageSelect"); }

}  // namespace pb
