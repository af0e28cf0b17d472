// What a tap at a point reaches: the top-most object there that takes the pointer, as drawn.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace pb {
namespace {

class HitTestTest : public EngineFixture {
 protected:
  // Every object lies over the same square, so a tap at its centre reaches whichever is on top.
  void SetUp() override {
    EngineFixture::SetUp();
    WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Popup", "sort_order": 5, "pos": [0, 0], "size": [100, 100], "components": [{"type": "Image"}]},
      {"name": "Room", "pos": [0, 0], "size": [100, 100], "components": [{"type": "Image"}], "children": [
        {"name": "Door", "pos": [0, 0], "size": [100, 100], "components": [{"type": "Image"}]},
        {"name": "Glass", "pos": [0, 0], "size": [100, 100], "components": [{"type": "Image", "raycast": false}]}
      ]}
    ]})");
    LoadScene("S");
    centre_ = Find("Room").WorldRect().Centre();
  }
  std::string Hit() {
    const GameObject* hit = engine_->HitTest(centre_);
    return hit ? hit->name() : "none";
  }
  Vec2 centre_;
};

TEST_F(HitTestTest, ReachesTheTopMostObjectAsDrawnAndFollowsEveryChangeToTheOrder) {
  EXPECT_EQ(Hit(), "Popup") << "a later sort order is drawn over the rest";
  Find("Popup").SetActive(false);
  EXPECT_EQ(Hit(), "Door") << "a child is drawn over its parent, and what takes no pointer is passed through";
  Find("Popup").SetActive(true);
  Find("Popup").sort_order = -1;
  EXPECT_EQ(Hit(), "Door") << "a sort order changed since the last tap counts at once";
  Find("Room/Door").SetActive(false);
  EXPECT_EQ(Hit(), "Room");
  Find("Room").SetActive(false);
  EXPECT_EQ(Hit(), "Popup");
  Find("Popup").SetActive(false);
  EXPECT_EQ(Hit(), "none");
}

TEST_F(HitTestTest, APressOnAChosenObjectHappensOnlyWhereItIsOnTop) {
  EXPECT_FALSE(engine_->PointerDownOn(Find("Room/Door"), centre_));
  EXPECT_EQ(engine_->pressed_object(), nullptr) << "a covered object is not pressed, nor what covers it";
  EXPECT_TRUE(engine_->PointerDownOn(Find("Popup"), centre_));
  EXPECT_EQ(engine_->pressed_object(), &Find("Popup"));
}

}  // namespace
}  // namespace pb
