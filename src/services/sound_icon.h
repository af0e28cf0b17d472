#pragma once
// SoundIcon: keeps a sound switch's picture in step with volume changes made in the options panel
// (the switch's own controller sets it at screen start and on each tap). `sprites`: 0 sound on,
// 1 sound off, as IsSoundOn tells.
#include <vector>

#include "platform/engine/component.h"
#include "platform/base/resources.h"
#include "platform/engine/type_info.h"

namespace pb {

class SoundIcon : public Component {
 public:
  std::vector<SpriteRef> sprites;

  static void Describe(TypeInfo<SoundIcon>& t);
  void OnUpdate(double dt) override;

 private:
  int seen_changes_ = 0;
};

}  // namespace pb
