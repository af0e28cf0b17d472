#pragma once
#include <string>

#include "platform/engine/graphic.h"

namespace pb {

// UTF-8 text wrapped inside its object's rect, less `padding` on every side (the inner rect).
// Alignment: "left", "center", "right" and "top", "middle", "bottom".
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
  float padding = 0;
  // Text that the player reads (messages, story lines, dialogs, panels) follows the player's text
  // size (Engine::text_scale); captions and labels keep their size.
  bool scalable = false;

  // Letters shown so far while a text is typed out; -1 shows the whole text. Applies only while
  // `text` is still the text the count was started for (`revealing`): a new text set by anyone
  // else shows nothing until the typing component has seen it.
  int visible_chars = -1;
  std::string revealing;

  static void Describe(TypeInfo<Text>& t);
  void Draw(Renderer& renderer) const override;
  bool TakesPointer() const override { return enabled && raycast; }
  TextStyle Style() const;
  // The rect the lines are wrapped in: the object's rect less the padding.
  Rect InnerRect() const;
};

}  // namespace pb
