/*
 * Checks how the 1080 by 1920 canvas is scaled into an output, and how points and rects pass
 * between the two. One scale serves both axes, the smaller of the two ratios, and the leftover
 * space is halved into the offsets: 1000 by 960 gives 0.5 and (1000 - 540) / 2 = 230.
 */
#include "platform/render/canvas_viewport.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

struct FitCase {
  int width, height;
  float scale, offset_x, offset_y;
};

TEST(CanvasViewport, TheCanvasFitsUniformlyAndCentredWithBarsOnTheSideThatIsLeftOver) {
  for (const FitCase& c : {FitCase{1080, 1920, 1, 0, 0}, FitCase{540, 960, 0.5f, 0, 0},
                           FitCase{1000, 960, 0.5f, 230, 0},    // wide: bars left and right
                           FitCase{540, 1200, 0.5f, 0, 120}}) {  // tall: bars above and below
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    CanvasViewport v = CanvasViewport::Fit(c.width, c.height);
    EXPECT_FLOAT_EQ(v.scale, c.scale);
    EXPECT_FLOAT_EQ(v.offset_x, c.offset_x);
    EXPECT_FLOAT_EQ(v.offset_y, c.offset_y);
  }
}

TEST(CanvasViewport, OutputPointsMapBackToTheCanvasAndBarsLieOutsideIt) {
  CanvasViewport v = CanvasViewport::Fit(1000, 960);
  EXPECT_EQ(v.ToCanvas({230 + 270, 480}), (Vec2{540, 960}));
  EXPECT_EQ(v.ToCanvas({230, 0}), (Vec2{0, 0}));
  // Bar points are not clamped: (100 - 230) / 0.5 = -260, and 900 gives 1340.
  EXPECT_LT(v.ToCanvas({100, 480}).x, 0);
  EXPECT_GT(v.ToCanvas({900, 480}).x, kCanvasWidth);
}

TEST(CanvasViewport, RectsThatTouchOnTheCanvasStillTouchOnTheOutput) {
  CanvasViewport v = CanvasViewport::Fit(333, 592);  // an awkward scale
  Rect left = v.ToOutput({0, 0, 101.3f, 50});
  Rect right = v.ToOutput({101.3f, 0, 77.7f, 50});
  // Exact equality, since any rounding difference at the shared edge could show as a seam.
  EXPECT_EQ(left.x + left.w, right.x);
}

}  // namespace
}  // namespace pb
