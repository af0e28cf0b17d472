#pragma once
// ClearController: a clear trigger. Each time its object is switched on it waits, one frame at a
// time, until the message box is closed and then clears the stage. The first test is made at once.
// Switched off before that, it calls nothing; switched on twice, it clears twice.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "stage/stage_controller.h"

namespace pb {

class ClearController : public Component {
 public:
  Handle<StageController> scontroller;  // the stage controller to call

  static void Describe(TypeInfo<ClearController>& t);
  void OnEnable() override;

 private:
  Sequence WaitForBoxThenClear();
};

}  // namespace pb
