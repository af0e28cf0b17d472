// The inventory: slots rebuilt from the item list, taking an item into the hand, the double tap.
#include <gtest/gtest.h>

#include "platform/engine/image.h"
#include "stage/stage_scene_fixture.h"

namespace pb {
namespace {

class ItemInventoryTest : public StageSceneFixture {
 protected:
  void SetUp() override {
    LoadStage();
    RunFrames(1);
  }
  // Gives the items and lets the replaced slots go.
  void Give(std::initializer_list<int> ids) {
    for (int id : ids) Items().GetItem(id);
    RunFrames(1);
  }
  GameObject& Row() { return Find("Row"); }
  // Reads the row's children in order, so positions match get_items. The tests run a frame after a
  // change first, so that replaced slots are gone.
  std::vector<std::string> SlotPictures() {
    std::vector<std::string> names;
    for (const auto& slot : Row().children()) names.push_back(slot->GetComponent<Image>()->sprite.name);
    return names;
  }
  // The mark is the first child of a slot, switched on while that slot's item is shown as held.
  std::vector<bool> Marks() {
    std::vector<bool> marks;
    for (const auto& slot : Row().children()) marks.push_back(slot->Child(0)->is_active_self());
    return marks;
  }
  int Held() { return Stage().use_item; }
  size_t Count(int se) {
    auto all = SeNumbers();
    return static_cast<size_t>(std::count(all.begin(), all.end(), se));
  }
};

TEST_F(ItemInventoryTest, EachItemGetsASlotInTheOrderObtainedDuplicatesIncluded) {
  Give({2, 3, 2});
  EXPECT_EQ(SlotPictures(), (std::vector<std::string>{"items/2", "items/3", "items/2"}));
  // Slots are 140 wide, so a step of 150 leaves a gap of 10.
  EXPECT_EQ(Row().Child(1)->position.x - Row().Child(0)->position.x, 150) << "laid out by slot_step";
  EXPECT_TRUE(Items().HaveItem(3));
  Items().UseItem(2);
  RunFrames(1);
  EXPECT_EQ(Items().get_items, (std::vector<int>{3, 2})) << "the earlier copy goes";
  EXPECT_EQ(SlotPictures(), (std::vector<std::string>{"items/3", "items/2"}));
  Items().UseItem(6);
  RunFrames(1);
  EXPECT_EQ(Items().get_items, (std::vector<int>{3, 2})) << "using an item not possessed only rebuilds";
  EXPECT_EQ(TraceOf("inventory").back()["items"], nlohmann::json({3, 2}));
}

// The 0.6 s wait keeps the second tap outside the half second of a double tap. Effect 17 plays for
// each item taken, hence 2.
TEST_F(ItemInventoryTest, TappingASecondItemMovesTheHandAndTheMark) {
  Give({2, 3});
  Tap("Row/0");
  RunSeconds(0.6);
  Tap("Row/1");
  EXPECT_EQ(Held(), 3);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true}));
  EXPECT_EQ(Count(17), 2u);
  EXPECT_EQ(TraceOf("item_held").back()["id"], 3);
}

// After 0.6 s the tap is a plain one: it empties the hand, and putting back plays no sound, so the
// count of 17 stays at 1.
TEST_F(ItemInventoryTest, TappingTheHeldItemAgainLaterPutsItBackWithoutTheExplanation) {
  Give({2});
  Tap("Row/0");
  RunSeconds(0.6);
  Tap("Row/0");
  EXPECT_EQ(Held(), 0);
  EXPECT_EQ(Marks(), std::vector<bool>{false});
  EXPECT_FALSE(IsBoxOpen());
  EXPECT_EQ(Count(17), 1u);
}

// The explanation opens on the second press, not on its release, so the pointer is moved down and
// up separately to check in between. The release then puts item 4 back, without another effect 17.
TEST_F(ItemInventoryTest, ASecondPressWithinHalfASecondShowsTheExplanationAndEndsWithNothingHeld) {
  Give({1, 4});
  Tap("Row/1");
  EXPECT_EQ(Held(), 4);
  EXPECT_EQ(Count(17), 1u) << "on the first release";
  RunSeconds(0.35);  // the second press comes about 0.4 s after the first
  Vec2 slot = Find("Row/1").WorldRect().Centre();
  engine_->PointerDown(slot);
  EXPECT_TRUE(IsBoxOpen());
  EXPECT_EQ(BoxText(), "説明4");
  EXPECT_EQ(TraceOf("message").back()["chara"], "sibu_normal");
  RunFrames(1);
  engine_->PointerUp(slot);
  RunFrames(1);
  EXPECT_EQ(Held(), 0);
  EXPECT_EQ(Count(17), 1u);
}

// A new item rebuilds the row, and the new slots start with their marks off, while use_item is
// left alone. The next tap on slot 0 therefore puts item 2 back although no mark shows, and the
// one after takes it again with its mark.
TEST_F(ItemInventoryTest, AnItemObtainedWhileAnotherIsHeldKeepsTheHandButClearsTheMark) {
  Give({2});
  Tap("Row/0");
  Give({3});
  EXPECT_EQ(Held(), 2);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false}));
  RunSeconds(0.6);
  Tap("Row/0");
  EXPECT_EQ(Held(), 0) << "the held item's slot puts it back";
  RunSeconds(0.6);
  Tap("Row/0");
  EXPECT_EQ(Held(), 2);
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace pb
