/*
 * Adds fixed amounts to an object's scale and position step by step, switching back and forth
 * between two phases. OnStart takes the position into pos and begins phase 1; from then on
 * OnFixedUpdate writes pos back on each step, so a position set from elsewhere is overwritten,
 * while the scale is changed in place.
 */
#include "stage_objects/repeat_moveand_scale.h"

#include "platform/engine/game_object.h"

namespace pb {

void Repeat_MoveandScale::Describe(TypeInfo<Repeat_MoveandScale>& t) {
  t.Field("PhaseOnetime", &Repeat_MoveandScale::PhaseOnetime)
      .Field("PhaseTwotime", &Repeat_MoveandScale::PhaseTwotime)
      .Field("PhaseOneXScaleplus", &Repeat_MoveandScale::PhaseOneXScaleplus)
      .Field("PhaseOneYScaleplus", &Repeat_MoveandScale::PhaseOneYScaleplus)
      .Field("PhaseOneXMoveSpeed", &Repeat_MoveandScale::PhaseOneXMoveSpeed)
      .Field("PhaseOneYMoveSpeed", &Repeat_MoveandScale::PhaseOneYMoveSpeed)
      .Field("PhaseTwoXScaleplus", &Repeat_MoveandScale::PhaseTwoXScaleplus)
      .Field("PhaseTwoYScaleplus", &Repeat_MoveandScale::PhaseTwoYScaleplus)
      .Field("PhaseTwoXMoveSpeed", &Repeat_MoveandScale::PhaseTwoXMoveSpeed)
      .Field("PhaseTwoYMoveSpeed", &Repeat_MoveandScale::PhaseTwoYMoveSpeed);
}

void Repeat_MoveandScale::OnStart() {
  PhaseOneCount = 0;
  PhaseTwoCount = 0;
  Phase = 1;
  pos = game_object().position;
}

void Repeat_MoveandScale::OnFixedUpdate(double /*dt*/) {
  GameObject& object = game_object();
  if (Phase == 1) {
    // Tested before counting: with PhaseOnetime 2 the object moves at counts 0, 1 and 2, and the
    // phase ends at 3.
    if (PhaseOneCount > PhaseOnetime) {
      PhaseOneCount = 0;
      Phase = 2;  // phase 2 takes this same step
    } else {
      ++PhaseOneCount;
      object.scale.x += PhaseOneXScaleplus;
      object.scale.y += PhaseOneYScaleplus;
      // Nothing resets pos between cycles, so the object drifts unless the two phases cancel out,
      // as 4 steps of +1 and 2 steps of -2 do.
      pos.x += PhaseOneXMoveSpeed;
      pos.y += PhaseOneYMoveSpeed;
    }
  }
  if (Phase == 2) {
    if (PhaseTwoCount > PhaseTwotime) {
      PhaseTwoCount = 0;
      Phase = 1;  // this step passes without movement
    } else {
      ++PhaseTwoCount;
      object.scale.x += PhaseTwoXScaleplus;
      object.scale.y += PhaseTwoYScaleplus;
      pos.x += PhaseTwoXMoveSpeed;
      pos.y += PhaseTwoYMoveSpeed;
    }
  }
  object.position = pos;
}

}  // namespace pb
