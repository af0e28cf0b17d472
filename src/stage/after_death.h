#pragma once
// AfterDeath: gives its object a lifetime. Each time the object is switched on the clock starts
// from 0; in the first frame in which more than `deathtime` seconds have passed, the object is
// destroyed (`death`) or switched off.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class AfterDeath : public Component {
 public:
  float deathtime = 0;  // stage seconds after the object is switched on
  bool death = true;    // true: destroy the object; false: switch it off
  float time = 0;       // seconds since the object was last switched on

  bool IsTimed() const override { return true; }
  double StageSecondsToChange() const override { return deathtime > time ? deathtime - time : 0.0; }
  // Its clock starts again each time the object is switched on: while off, it decides nothing.
  bool IsCounting() const { return game_object().IsActiveInHierarchy(); }

  static void Describe(TypeInfo<AfterDeath>& t);
  void OnEnable() override;
  void OnUpdate(double dt) override;
};

}  // namespace pb
