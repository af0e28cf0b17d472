#pragma once
#include <string>

#include "platform/engine/graphic.h"

namespace pb {

// UTF-8 text wrapped inside its object's rect. Alignment: "left", "center", "right" and "top",
// "middle", "bottom".
class Text : public Graphic {
 public:
  std::string text;
  float font_size = 48;
  Color color{0.15f, 0.12f, 0.1f, 1};
  std::string align = "left";
  std::string valign = "top";
  float line_spacing = 1.25f;
  bool bold = false;
  bool raycast = false;

  static void Describe(TypeInfo<Text>& t);
  void Draw(Renderer& renderer) const override;
  bool TakesPointer() const override { return enabled && raycast; }
  TextStyle Style() const;
};

}  // namespace pb
