#pragma once
// ActiveBgm: plays a music number through the sound manager each time its object is switched on,
// including when its scene starts with the object on. Music already on plays on without a restart.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class ActiveBgm : public Component {
 public:
  int bgm = 0;  // BGM number

  static void Describe(TypeInfo<ActiveBgm>& t) { t.Field("bgm", &ActiveBgm::bgm, ValueKind::kMusic); }
  void OnEnable() override;
};

}  // namespace pb
