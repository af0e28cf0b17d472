/*
 * Fits the canvas into an output and converts between the two. ToCanvas takes off the offset and
 * then divides by the scale; ToOutput scales first, then adds the offset and rounds.
 */
#include "platform/render/canvas_viewport.h"

#include <algorithm>
#include <cmath>

namespace pb {

CanvasViewport CanvasViewport::Fit(int output_width, int output_height) {
  // The default viewport has a scale of 1, so ToCanvas does not divide by zero.
  if (output_width <= 0 || output_height <= 0) return {};
  CanvasViewport v;
  // The smaller ratio fits both ways: 1080x2400 gives min(1, 1.25) = 1 and an offset_y of 240.
  v.scale = std::min(output_width / kCanvasWidth, output_height / kCanvasHeight);
  v.offset_x = std::round((output_width - kCanvasWidth * v.scale) / 2);
  v.offset_y = std::round((output_height - kCanvasHeight * v.scale) / 2);
  return v;
}

Vec2 CanvasViewport::ToCanvas(Vec2 p) const { return {(p.x - offset_x) / scale, (p.y - offset_y) / scale}; }

Rect CanvasViewport::ToOutput(Rect r) const {
  const float left = std::round(offset_x + r.x * scale);
  const float top = std::round(offset_y + r.y * scale);
  const float right = std::round(offset_x + (r.x + r.w) * scale);
  const float bottom = std::round(offset_y + (r.y + r.h) * scale);
  return {left, top, right - left, bottom - top};
}

}  // namespace pb
