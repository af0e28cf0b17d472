#pragma once
// AutoOn: makes its object's Image visible once `ontime` seconds of its own counted stage time
// (platform/engine/time.h) have passed (time counts only while the object is active). It never
// hides anything, so the Image is configured off to begin with. What it shows decides nothing, so
// its count is no part of a state.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class AutoOn : public Component {
 public:
  float ontime = 0;  // seconds
  float time = 0;    // seconds counted so far

  static void Describe(TypeInfo<AutoOn>& t);

  // Its object must have an Image (an error of the scene data otherwise).
  void OnStart() override;
  void OnUpdate(double dt) override;
};

}  // namespace pb
