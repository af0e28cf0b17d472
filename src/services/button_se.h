#pragma once
// ButtonSe: plays an effect number when the player clicks its object (press and release on it).
// It takes no pointer input itself: put it next to the Button or raycast Image that does.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class ButtonSe : public Component {
 public:
  int se_num = 0;  // SE number

  static void Describe(TypeInfo<ButtonSe>& t) { t.Field("se_num", &ButtonSe::se_num, ValueKind::kSoundEffect); }
  void ListEffectsAhead(const Resources&, std::vector<int>& effects) const override { effects.push_back(se_num); }
  void OnClick() override;
};

}  // namespace pb
