#pragma once
// ActiveSE: plays an effect number through the sound manager each time its object is switched on,
// including when its scene starts with the object on.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class ActiveSE : public Component {
 public:
  int se = 0;  // SE number

  static void Describe(TypeInfo<ActiveSE>& t) { t.Field("se", &ActiveSE::se, ValueKind::kSoundEffect); }
  void ListEffectsAhead(const Resources&, std::vector<int>& effects) const override { effects.push_back(se); }
  void OnEnable() override;
};

}  // namespace pb
