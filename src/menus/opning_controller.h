#pragma once
// OpningController: the opening scene. Nothing happens at start; the scene binds GoStageSelect to
// the control that ends the opening.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class OpningController : public Component {
 public:
  static void Describe(TypeInfo<OpningController>& t);
  // Loads "StageSelect".
  void GoStageSelect();
};

}  // namespace pb
