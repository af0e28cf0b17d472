// Drop targets (using the held item on a tapped object) and possession triggers.
#include <gtest/gtest.h>

#include "platform/engine/button.h"
#include "stage/stage_scene_fixture.h"
#include "stage_objects/item_drop_view.h"

namespace pb {
namespace {

class ItemDropTest : public StageSceneFixture {
 protected:
  // "Target" at the top of the screen with these ItemDropView fields; "Done" is its finish-on object.
  void LoadTarget(const std::string& drop_fields, const std::string& more_components = "",
                  const std::string& more_objects = "", const std::string& controller_fields = "{}") {
    // The pieces are pasted into the JSON as they are: more_components has to end with a comma,
    // more_objects has to begin with one, and drop_fields follows a comma, so it must not be
    // empty.
    LoadStage(R"({"name": "Done", "id": "done", "active": false},
                 {"name": "Target", "pos": [540, 400], "size": [300, 300],
                  "components": [)" + more_components + R"({"type": "ItemDropView", "finish_on_objs": ["#done"], )" +
                  drop_fields + "}]}" + more_objects,
              controller_fields);
    RunFrames(1);
  }
  // Gives the item and takes it into the hand through its slot.
  void Hold(int id) {
    Items().GetItem(id);
    RunFrames(1);
    // The newest item is last in the list, so its slot has the index size - 1. The frame before
    // the tap lets the rebuilt row settle.
    Tap("Row/" + std::to_string(Items().get_items.size() - 1));
    // A failed assertion leaves Hold but not the test that called it, which then runs on with the
    // wrong hand.
    ASSERT_EQ(Stage().use_item, id);
  }
  // Counts one effect number, so that the sounds of taking an item or opening the box do not
  // disturb a test.
  size_t Count(int se) {
    auto all = SeNumbers();
    return static_cast<size_t>(std::count(all.begin(), all.end(), se));
  }
};

// One tap does the whole exchange: item 5 leaves the list, 6 enters it, and the hand is emptied,
// since the item it held no longer exists.
TEST_F(ItemDropTest, TheKeyItemIsUsedUpAndTheRewardHandedOut) {
  LoadTarget(R"("key_item_id": 5, "message": "使えた！", "chara": "sibu_smile", "item_id": 6, "se_num": [8])");
  Hold(5);
  Tap("Target");
  EXPECT_EQ(BoxText(), "使えた！");
  EXPECT_EQ(Items().get_items, std::vector<int>{6});
  EXPECT_EQ(Count(8), 1u);
  EXPECT_EQ(Stage().use_item, 0);
  EXPECT_TRUE(Find("Done").is_active_self());
}

// A wrong item is neither used up nor put back: it stays in the list and in the hand.
TEST_F(ItemDropTest, AnotherItemInHandChangesNothing) {
  LoadTarget(R"("key_item_id": 5, "message": "使えた！", "se_num": [8])");
  Hold(4);
  Tap("Target");
  EXPECT_FALSE(IsBoxOpen());
  EXPECT_EQ(Items().get_items, std::vector<int>{4});
  EXPECT_EQ(Stage().use_item, 4);
  EXPECT_EQ(Count(8), 0u);
  EXPECT_FALSE(Find("Done").is_active_self());
}

// An empty hand is use_item 0, so a key of 0 matches it like any other id.
TEST_F(ItemDropTest, KeyZeroWorksWithNothingInHand) {
  LoadTarget(R"("key_item_id": 0, "message": "押した。")");
  Tap("Target");
  EXPECT_EQ(BoxText(), "押した。");
  EXPECT_TRUE(Find("Done").is_active_self());
}

// The open box blocks the whole use, not just the new message; otherwise the item would be gone
// without its text being shown.
TEST_F(ItemDropTest, ADropWhileTheBoxIsOpenIsIgnored) {
  LoadTarget(R"("key_item_id": 5, "message": "使えた！")");
  Hold(5);
  Box().SetMessage("まだ話している", "");
  Tap("Target");
  EXPECT_EQ(BoxText(), "まだ話している");
  EXPECT_EQ(Items().get_items, std::vector<int>{5});
  EXPECT_EQ(Stage().use_item, 5);
}

// The target has two components that answer the same release: EventView to a click, ItemDropView
// to a drop. A successful drop makes the button not interactable for 0.1 s, which keeps the click
// from getting through.
TEST_F(ItemDropTest, TheReleaseThatUsesTheItemIsNotAlsoAClickOnTheTapObject) {
  LoadTarget(R"("key_item_id": 5)",
             R"({"type": "EventView", "messages": [""], "finish_on_objs": ["#clicked"]}, )",
             R"(, {"name": "Clicked", "id": "clicked", "active": false})");
  Hold(5);
  Tap("Target");
  EXPECT_TRUE(Find("Done").is_active_self()) << "the drop worked";
  EXPECT_FALSE(Find("Clicked").is_active_self()) << "its release did not click";
  EXPECT_FALSE(Find("Target").GetComponent<Button>()->interactable);
  RunSeconds(0.1);
  EXPECT_TRUE(Find("Target").GetComponent<Button>()->interactable) << "the button is back after 0.1 s";
  // Item 5 was used up by the first tap, so the hand is empty, the drop does not match and the
  // click goes through.
  Tap("Target");
  EXPECT_TRUE(Find("Clicked").is_active_self()) << "a tap without the key clicks as usual";
}

// A tenth of a second is 6 frames. After the four frames the first hold has had its 6 and the
// second has not; two more finish the second. The first release must not click either, since 見た
// would open the box and the second drop would be ignored.
TEST_F(ItemDropTest, ASecondUseDuringTheHoldHoldsTheButtonForItsOwnTenthOfASecond) {
  LoadTarget(R"("key_item_id": 0)", R"({"type": "EventView", "messages": ["見た"]}, )");
  const Button& button = *Find("Target").GetComponent<Button>();
  Tap("Target");  // the first hold starts with this release
  Tap("Target");  // two frames later: the second starts
  RunFrames(4);   // past the first hold's tenth of a second
  EXPECT_FALSE(button.interactable) << "the first hold's end does not cut the second short";
  RunFrames(2);
  EXPECT_TRUE(button.interactable);
}

TEST_F(ItemDropTest, ATargetThatSwitchesItselfOffGetsItsButtonBackWhenSwitchedOnAgain) {
  LoadTarget(R"("key_item_id": 0)", R"({"type": "EventView", "messages": ["見た"]}, )");
  // The target puts itself on its own switch-off list, so the drop turns it off while its button
  // is still held. The hold must not outlast this: the button is checked right after switching on,
  // with no frame in between.
  Find("Target").GetComponent<ItemDropView>()->finish_off_objs = {Find("Target").handle()};
  Tap("Target");
  EXPECT_FALSE(Find("Target").is_active_self());
  RunSeconds(0.5);
  Find("Target").SetActive(true);
  EXPECT_TRUE(Find("Target").GetComponent<Button>()->interactable);
}

// The controller's clear_count is 2: the first use brings the count to 1 and stays silent, the
// second reaches 2 and plays effect 2.
TEST_F(ItemDropTest, TheSecondOfTwoClearFlagsPlaysTheChime) {
  LoadTarget(R"("key_item_id": 0, "clear_flg": true)", "",
             R"(, {"name": "Other", "pos": [540, 800], "size": [300, 300],
                 "components": [{"type": "ItemDropView", "key_item_id": 0, "clear_flg": true}]})",
             R"({"clear_count": 2})");
  Tap("Target");
  EXPECT_EQ(Count(2), 0u);
  Tap("Other");
  EXPECT_EQ(Count(2), 1u);
}

class PossessionTest : public StageSceneFixture {
 protected:
  // The watcher needs items 1 and 2 together and gives 3 for them; destroys_itself decides whether
  // its object remains after that.
  void LoadWatcher(bool destroys_itself) {
    LoadStage(R"({"name": "Joined", "id": "joined", "active": false},
                 {"name": "Join", "components": [{"type": "ItemPossessionEvent", "Possitem_ids": [1, 2], "Getitem_ids": [3],
                  "finish_on_objs": ["#joined"], "thisobjdestroy": )" +
              std::string(destroys_itself ? "true" : "false") + "}]}");
    RunFrames(1);
  }
};

// Item 5 comes first so that piece 1 sits in slot 1 and an unrelated item is there to survive. The
// list goes 5,1 then 5,1,2 then 5,3, and the hand is emptied because the piece it held is gone.
TEST_F(PossessionTest, TheSecondOfTwoPiecesReplacesBothByTheWholeAndEmptiesTheHand) {
  LoadWatcher(false);
  Items().GetItem(5);
  Items().GetItem(1);
  RunFrames(1);
  Tap("Row/1");
  ASSERT_EQ(Stage().use_item, 1);
  Items().GetItem(2);
  RunFrames(1);
  EXPECT_EQ(Items().get_items, (std::vector<int>{5, 3}));
  EXPECT_EQ(Stage().use_item, 0);
  EXPECT_TRUE(Find("Joined").is_active_self());
  EXPECT_TRUE(MessageTexts().empty()) << "it shows no message";
}

// The second pair stays untouched for two frames because the watcher has already fired. Switching
// its object off and on arms it again, and the pair turns into another 3.
TEST_F(PossessionTest, ItFiresAgainOnlyAfterItsObjectIsSwitchedOffAndOn) {
  LoadWatcher(false);
  Items().GetItem(1);
  Items().GetItem(2);
  RunFrames(1);
  Items().GetItem(1);
  Items().GetItem(2);
  RunFrames(2);
  EXPECT_EQ(Items().get_items, (std::vector<int>{3, 1, 2}));
  Find("Join").SetActive(false);
  Find("Join").SetActive(true);
  RunFrames(1);
  EXPECT_EQ(Items().get_items, (std::vector<int>{3, 3}));
}

// The pieces arrive as 2, then 1: their order does not matter, just that both are there.
TEST_F(PossessionTest, ItCanRemoveItsOwnObjectAfterFiring) {
  LoadWatcher(true);
  Items().GetItem(2);
  Items().GetItem(1);
  RunFrames(2);
  EXPECT_EQ(Items().get_items, std::vector<int>{3});
  EXPECT_EQ(engine_->FindPath("Join"), nullptr);
}

}  // namespace
}  // namespace pb
