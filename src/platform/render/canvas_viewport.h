#pragma once
// CanvasViewport: where the 1080x1920 canvas lands on an output of some pixel size. The canvas is
// scaled uniformly to the largest size that fits and centred; the rest of the output is left as
// bars (letterboxing on a tall output, pillarboxing on a wide one).
#include "platform/base/geometry.h"

namespace pb {

struct CanvasViewport {
  float scale = 1;     // output pixels per canvas pixel
  float offset_x = 0;  // output position of the canvas's top left corner
  float offset_y = 0;

  static CanvasViewport Fit(int output_width, int output_height);

  // Output pixels -> canvas coordinates. A point on a bar maps outside 0..1080 x 0..1920.
  Vec2 ToCanvas(Vec2 output_point) const;
  // The canvas rect `r` in output pixels, its edges rounded to whole pixels, so that rects that
  // touch on the canvas still touch on the output.
  Rect ToOutput(Rect r) const;
};

}  // namespace pb
