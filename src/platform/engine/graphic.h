#pragma once
// Graphic: a component that draws on its object's rect. Switched off (`enabled` false) it neither
// draws nor takes pointer input, while its object stays active.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "platform/render/renderer.h"

namespace pb {

class Graphic : public Component {
 public:
  bool enabled = true;

  virtual void Draw(Renderer& renderer) const = 0;
};

}  // namespace pb
