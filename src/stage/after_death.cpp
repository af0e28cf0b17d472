#include "stage/after_death.h"

#include "platform/engine/engine.h"

namespace pb {

void AfterDeath::Describe(TypeInfo<AfterDeath>& t) {
  t.Field("deathtime", &AfterDeath::deathtime).Field("death", &AfterDeath::death);
}

void AfterDeath::OnEnable() { time = 0; }

void AfterDeath::OnUpdate(double dt) {
  time += static_cast<float>(dt);
  if (time <= deathtime) return;
  if (death) engine().Destroy(game_object());
  else game_object().SetActive(false);
}

}  // namespace pb
