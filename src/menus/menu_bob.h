#pragma once
// MenuBob: a gentle idle motion for menu pictures (the boot animation, the title's emblem): its
// object floats up and down around where the scene placed it, by `height` canvas pixels, once every
// `period` seconds of game time. It starts from the placed position each time the object is on.
#include "platform/engine/component.h"
#include "platform/base/geometry.h"
#include "platform/engine/type_info.h"

namespace pb {

class MenuBob : public Component {
 public:
  float height = 24;
  float period = 1.2f;

  static void Describe(TypeInfo<MenuBob>& t);
  void OnEnable() override;
  void OnUpdate(double dt) override;
  void OnDisable() override;

 private:
  Vec2 rest_;
  double elapsed_ = 0;
};

}  // namespace pb
