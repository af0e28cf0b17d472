#pragma once
// ActiveLayout: places its object by whether another object is on, so that a panel closes up
// around a part that is not always shown (the clear panel without the day's medal). While `watch`
// is switched on the object takes `on_pos` (and `on_size`, when not zero), otherwise `off_pos`
// (and `off_size`). Applied when the object is switched on and every frame while it is on.
#include "platform/engine/component.h"
#include "platform/base/geometry.h"
#include "platform/engine/type_info.h"

namespace pb {

class ActiveLayout : public Component {
 public:
  Handle<GameObject> watch;
  Vec2 on_pos, off_pos;
  Vec2 on_size, off_size;  // {0, 0}: the size is left as it is

  static void Describe(TypeInfo<ActiveLayout>& t);
  void OnEnable() override;
  void OnUpdate(double dt) override;

 private:
  void Apply();
};

}  // namespace pb
