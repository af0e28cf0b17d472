/*
 * Ends the opening by changing to the stage select scene through GoSceneFrom, when the bound
 * control calls it.
 */
#include "menus/opning_controller.h"

#include "menus/language_switch.h"
#include "services/game_services.h"

namespace pb {

void OpningController::Describe(TypeInfo<OpningController>& t) {
  t.Operation("GoStageSelect", &OpningController::GoStageSelect);
}

void OpningController::GoStageSelect() { GoSceneFrom(*this, "StageSelect"); }

}  // namespace pb
