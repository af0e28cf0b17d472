#pragma once
// Repeat_MoveandScale: pulses or sways its object by alternating two phases, counted in physics
// steps (no time scaling). Each step of a phase adds that phase's amounts to the object's local
// scale and position. Phase 1 moves on PhaseOnetime + 1 steps and hands over to phase 2 within
// the same step; phase 2 moves on PhaseTwotime + 1 steps, then one step passes without movement
// on the way back to phase 1. One cycle is PhaseOnetime + PhaseTwotime + 3 steps. Scale changes
// add to the scale; they do not multiply it.
#include "platform/engine/component.h"
#include "platform/base/geometry.h"
#include "platform/engine/type_info.h"

namespace pb {

class Repeat_MoveandScale : public Component {
 public:
  int PhaseOnetime = 0;                 // steps, see above
  int PhaseTwotime = 0;
  int PhaseOneCount = 0;
  int PhaseTwoCount = 0;
  float PhaseOneXScaleplus = 0;         // added to scale x / y on every step of phase 1
  float PhaseOneYScaleplus = 0;
  float PhaseOneXMoveSpeed = 0;         // added to the position on every step of phase 1
  float PhaseOneYMoveSpeed = 0;
  float PhaseTwoXScaleplus = 0;
  float PhaseTwoYScaleplus = 0;
  float PhaseTwoXMoveSpeed = 0;
  float PhaseTwoYMoveSpeed = 0;
  int Phase = 1;
  Vec2 pos;                             // the position as this component moves it

  static void Describe(TypeInfo<Repeat_MoveandScale>& t);

  void OnStart() override;
  void OnFixedUpdate(double dt) override;
};

}  // namespace pb
