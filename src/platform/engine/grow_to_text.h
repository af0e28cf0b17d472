#pragma once
// GrowToText: a panel that grows taller when its Text needs more lines than the authored size
// holds (a long message at a large text size), and goes back to the authored size when it fits.
// The panel's picture stretches with it, so the panel grows by a factor and everything placed on
// it follows: the Text's height and the vertical placement of the panel's children scale by the
// same factor, keeping each where it was on the picture (a title in its band, the text on the
// paper). `anchor` names the panel's edge that stays in place: "top", "middle" or "bottom".
// Objects beside the panel follow its edges: `moves_with_top` (a name plate on the top edge) and
// `moves_with_bottom` (buttons below the panel). The renderer's layout pass calls Fit before each
// drawn frame, so the grown size is what is drawn and what later taps hit.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class GrowToText : public Component {
 public:
  Handle<Text> text;  // on the panel or on one of its children
  std::string anchor = "bottom";
  float max_height = 0;  // the panel's largest height; 0 for no limit
  std::vector<Handle<GameObject>> moves_with_top;
  std::vector<Handle<GameObject>> moves_with_bottom;

  static void Describe(TypeInfo<GrowToText>& t);
  // Sizes the panel for `needed`, the height the text's lines take (canvas pixels).
  void Fit(float needed);

 private:
  struct Authored {
    Vec2 position;
    Vec2 size;
    float text_height = 0;
    std::vector<float> children_y;
    std::vector<float> top_followers_y;
    std::vector<float> bottom_followers_y;
  };
  std::optional<Authored> authored_;
};

}  // namespace pb
