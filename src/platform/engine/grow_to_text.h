#pragma once
// GrowToText: a panel that grows taller when its Text needs more lines than the authored size
// holds (a long message at a large text size), and goes back to the authored size when it fits.
// The Text's object grows by the same amount. `anchor` names the edge that stays in place: "top",
// "middle" or "bottom"; objects in `moves_with_top` (a name plate on the panel's top edge) move with
// the top edge. The renderer's layout pass calls Fit before each drawn frame, so the grown
// size is what is drawn and what later taps hit.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class GrowToText : public Component {
 public:
  Handle<Text> text;
  std::string anchor = "bottom";
  float max_height = 0;  // the panel's largest height; 0 for no limit
  std::vector<Handle<GameObject>> moves_with_top;

  static void Describe(TypeInfo<GrowToText>& t);
  // Sizes the panel for `needed`, the height the text's lines take (canvas pixels).
  void Fit(float needed);

 private:
  struct Authored {
    Vec2 position;
    Vec2 size;
    float text_height = 0;
    std::vector<float> followers_y;
  };
  std::optional<Authored> authored_;
};

}  // namespace pb
