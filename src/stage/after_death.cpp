/*
 * Adds up stage time, not the dt it is given, and ends its object when the sum exceeds deathtime.
 */
#include "stage/after_death.h"

#include "platform/engine/engine.h"

namespace pb {

void AfterDeath::Describe(TypeInfo<AfterDeath>& t) {
  t.Field("deathtime", &AfterDeath::deathtime)
      .Field("death", &AfterDeath::death)
      .Timer("time", &AfterDeath::time, &AfterDeath::IsCounting);
}

void AfterDeath::OnEnable() { time = 0; }

void AfterDeath::OnUpdate(double) {
  time += static_cast<float>(engine().time().stage_delta);
  // A time equal to deathtime still keeps the object.
  if (time <= deathtime) return;
  if (death) engine().Destroy(game_object());
  else game_object().SetActive(false);
}

}  // namespace pb
