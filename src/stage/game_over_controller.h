#pragma once
// GameOverController: a game-over trigger. Each time its object is switched on it waits, one frame
// at a time, until the message box is closed and then shows game over `num` (the value at that
// moment). The first test is made at once.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "stage/stage_controller.h"

namespace pb {

class GameOverController : public Component {
 public:
  Handle<StageController> scontroller;  // the stage controller to call
  int num = 0;                          // 0 the default game-over text, n >= 1 ending n

  static void Describe(TypeInfo<GameOverController>& t);
  void OnEnable() override;

 private:
  Sequence WaitForBoxThenGameOver();
};

}  // namespace pb
