/*
 * Finds the Animator on its own object at start, keeps a handle to it and gives it the configured
 * Speed once.
 */
#include "stage_objects/animation_speed.h"

#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "services/game_services.h"

namespace pb {

void AnimationSpeed::Describe(TypeInfo<AnimationSpeed>& t) { t.Field("Speed", &AnimationSpeed::Speed); }

void AnimationSpeed::OnStart() {
  anim = Handle<Animator>(game_object().GetComponent<Animator>());
  if (!anim) ThrowDataError(*this, "its object has no Animator");
  anim->SetSpeed(Speed);
}

}  // namespace pb
