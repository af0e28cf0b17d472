#pragma once
// EndingController: the ending scene. At start it marks the ending as reached ("ending" = 0) unless
// the key exists already, so a second visit never undoes the stage select's acknowledgement (1).
// The scene binds GoStageSelect to the control that ends the ending.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class EndingController : public Component {
 public:
  static void Describe(TypeInfo<EndingController>& t);
  void OnStart() override;
  // Loads "StageSelect".
  void GoStageSelect();
};

}  // namespace pb
