#pragma once
#include "platform/engine/graphic.h"

namespace pb {

// A picture of the world (not of the UI), tinted by its material colour, whose alpha the motion
// components fade. Takes no pointer input.
class SpriteRenderer : public Graphic {
 public:
  SpriteRef sprite;
  Color color;  // the material colour

  static void Describe(TypeInfo<SpriteRenderer>& t);
  void Draw(Renderer& renderer) const override;
};

}  // namespace pb
