#pragma once
// AnimationSpeed: sets the playback speed of its object's Animator once, the first time the object
// is active (1 is normal speed). Nothing happens afterwards.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class Animator;

class AnimationSpeed : public Component {
 public:
  float Speed = 1;
  Handle<Animator> anim;

  static void Describe(TypeInfo<AnimationSpeed>& t);

  // Its object must have an Animator (an error of the scene data otherwise).
  void OnStart() override;
};

}  // namespace pb
