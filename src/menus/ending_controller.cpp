/*
 * When the scene starts, writes 0 under the ending key only if the key is absent, so a value saved
 * earlier survives; its one operation loads the stage select.
 */
#include "menus/ending_controller.h"

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/engine/engine.h"
#include "services/game_save.h"

namespace pb {

void EndingController::Describe(TypeInfo<EndingController>& t) {
  t.Operation("GoStageSelect", &EndingController::GoStageSelect);
}

void EndingController::OnStart() {
  SaveStore& save = engine().save();
  if (!save.HasKey(save_keys::kEnding)) save.SaveInt(save_keys::kEnding, 0);
}

void EndingController::GoStageSelect() { GoSceneFrom(*this, "StageSelect"); }

}  // namespace pb
