/*
 * Checks that a window and a button take the place and size for the state of a watched object,
 * within one frame of each switch.
 */
#include "stage/active_layout.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace pb {
namespace {

class ActiveLayoutTest : public EngineFixture {};

TEST_F(ActiveLayoutTest, ThePlaceAndSizeFollowWhetherTheWatchedObjectIsOnFrameByFrame) {
  // Both objects start at (5, 5), which belongs to neither layout, so arriving at a listed
  // position shows that the component moved them.
  WriteContent("scenes/Panel.json", R"({"objects": [
    {"name": "Medal", "id": "medal", "active": false},
    {"name": "Window", "pos": [5, 5], "size": [900, 720], "components": [
      {"type": "ActiveLayout", "watch": "#medal", "on_pos": [0, -320], "on_size": [900, 720], "off_pos": [0, -260], "off_size": [900, 560]}]},
    {"name": "Button", "pos": [5, 5], "size": [420, 160], "components": [
      {"type": "ActiveLayout", "watch": "#medal", "on_pos": [0, 300], "off_pos": [0, 160]}]}]})");
  LoadScene("Panel");
  // The medal is off from the start, so the off values must be applied without waiting for a first
  // change.
  RunFrames(1);
  EXPECT_EQ(Find("Window").position, (Vec2{0, -260}));
  EXPECT_EQ(Find("Window").size, (Vec2{900, 560}));
  EXPECT_EQ(Find("Button").position, (Vec2{0, 160}));
  EXPECT_EQ(Find("Button").size, (Vec2{420, 160})) << "no size given: the size is kept";

  Find("Medal").SetActive(true);
  RunFrames(1);
  EXPECT_EQ(Find("Window").position, (Vec2{0, -320}));
  EXPECT_EQ(Find("Window").size, (Vec2{900, 720}));
  EXPECT_EQ(Find("Button").position, (Vec2{0, 300}));

  Find("Medal").SetActive(false);
  RunFrames(1);
  EXPECT_EQ(Find("Window").size, (Vec2{900, 560}));
}

}  // namespace
}  // namespace pb
