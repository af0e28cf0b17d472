// A panel that grows with its text: by a factor, the picture and what lies on it following, back
// to the authored placement when the text fits, and steady beside a layout that places it anew.
#include "platform/engine/grow_to_text.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace pb {
namespace {

class GrowToTextTest : public EngineFixture {
 protected:
  GrowToTextTest() {
    WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Canvas", "pos": [540, 960], "size": [1080, 1920], "children": [
        {"name": "Panel", "pos": [0, 0], "size": [800, 400],
         "components": [{"type": "GrowToText", "text": "#text", "anchor": "top", "moves_with_bottom": ["#button"]}],
         "children": [
           {"name": "Title", "pos": [0, -150], "size": [700, 60]},
           {"name": "Text", "id": "text", "pos": [0, 50], "size": [700, 200], "components": [{"type": "Text", "text": "a", "padding": 10}]}
         ]},
        {"name": "Button", "id": "button", "pos": [0, 300], "size": [300, 100]}]}]})");
    LoadScene("S");
  }
  GrowToText& Grow() { return *Find("Canvas/Panel").GetComponent<GrowToText>(); }
  GameObject& Panel() { return Find("Canvas/Panel"); }
};

TEST_F(GrowToTextTest, ALongTextGrowsThePanelFromItsTopAndEverythingOnItFollows) {
  Grow().Fit(280);  // the inner rect holds 180: the text needs 300 of height, 1.5 times
  EXPECT_FLOAT_EQ(Find("Canvas/Panel/Text").size.y, 300);
  EXPECT_FLOAT_EQ(Panel().size.y, 600);
  EXPECT_FLOAT_EQ(Panel().WorldRect().y, 960 - 200);  // the top stays
  EXPECT_FLOAT_EQ(Find("Canvas/Panel/Title").position.y, -225);
  EXPECT_FLOAT_EQ(Find("Canvas/Button").position.y, 500);  // the bottom edge moved by 200

  Grow().Fit(100);  // fits again
  EXPECT_FLOAT_EQ(Panel().size.y, 400);
  EXPECT_FLOAT_EQ(Panel().position.y, 0);
  EXPECT_FLOAT_EQ(Find("Canvas/Panel/Title").position.y, -150);
  EXPECT_FLOAT_EQ(Find("Canvas/Button").position.y, 300);
}

TEST_F(GrowToTextTest, APanelPlacedAnewByAnotherLayoutEveryFrameGrowsFromThereAndNoFurther) {
  for (int frame = 0; frame < 5; ++frame) {
    Panel().position.y = -100;  // what a layout following another object does each frame
    Panel().size.y = 400;
    Grow().Fit(280);
  }
  EXPECT_FLOAT_EQ(Panel().size.y, 600);
  EXPECT_FLOAT_EQ(Panel().position.y, 0);  // -100, moved down by half the growth
  EXPECT_FLOAT_EQ(Find("Canvas/Panel/Text").size.y, 300);
}

TEST_F(GrowToTextTest, MaxHeightBoundsTheGrowth) {
  Grow().max_height = 500;
  Grow().Fit(1000);
  EXPECT_FLOAT_EQ(Panel().size.y, 500);
}

}  // namespace
}  // namespace pb
