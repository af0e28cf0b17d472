#pragma once
#include "platform/engine/graphic.h"

namespace pb {

// A picture (or a flat colour when it has none) filling its object's rect, tinted by `color`.
// With `raycast` on (the default) it takes pointer input, so it blocks what lies under it.
class Image : public Graphic {
 public:
  SpriteRef sprite;
  Color color;
  bool raycast = true;
  bool preserve_aspect = false;

  static void Describe(TypeInfo<Image>& t);
  void Draw(Renderer& renderer) const override;
  bool TakesPointer() const override { return enabled && raycast; }
};

}  // namespace pb
