// The gallery: pages of entries, the open test, the viewer and its arrows.
#include <gtest/gtest.h>

#include "menus/gallery_controller.h"
#include "menus/menu_fixture.h"
#include "services/game_save.h"

namespace pb {
namespace {

// Runs the gallery both on the game's own scene and on small ones written by WriteGallery, where a
// test picks the conditions itself. Entries count from 0, while slots, pages and the viewer's
// counter count from 1, so slot 1 of the first page opens entry 0 and shows "1/20". An entry is
// open when its condition is "0" or names a cleared stage; that decides which buttons react and
// where the viewer's arrows stop. Cleared stages are saved before the scene starts.
class GalleryTest : public MenuFixture {
 protected:
  // Looks the component up on every call, because each StartScene brings a new one. A scene with a
  // GalleryController must be running, since the result is dereferenced unchecked.
  GalleryController& Controller() { return *engine_->FindComponent<GalleryController>(); }
  std::string Slot(int i) { return "Canvas/Entries/Slot" + std::to_string(i); }
  // Returns the entries in the order the viewer showed them, taken from the trace, so tests can
  // check the whole route and not just where it ended.
  std::vector<int> EntriesShown() const {
    std::vector<int> entries;
    for (const auto& line : TraceOf("gallery_open")) entries.push_back(line["entry"]);
    return entries;
  }
  // A gallery of its own: one picture "p<n>" per condition, six buttons, the viewer parts.
  void WriteGallery(const std::vector<std::string>& conditions) {
    nlohmann::json images = nlohmann::json::array(), buttons = nlohmann::json::array();
    for (size_t n = 0; n < conditions.size(); ++n) images.push_back(std::string("p").append(std::to_string(n)));
    for (int i = 1; i <= 6; ++i)
      buttons.push_back({{"name", std::string("B").append(std::to_string(i))},
                         {"components", {{{"type", "Image"}}, {{"type", "Button"}}}},
                         {"children", {{{"name", "L"}, {"components", {{{"type", "Text"}}}}}}}});
    // References such as "#b" point to the objects with those ids further down, so the two must be
    // changed together. The dialog starts inactive, as a viewer nobody has opened.
    nlohmann::json scene = {{"objects",
        {{{"name", "G"}, {"components", {{{"type", "GalleryController"}, {"stage_images", images}, {"stage_conditions", conditions},
             {"stages_parent", "#b"}, {"stage_text", "#label"}, {"manga", {"#m0", "#m1", "#m2"}}, {"gallery_dialog", "#d"},
             {"gallery_image", "#pic"}, {"gallery_text", "#count"}}}}},
         {{"name", "Buttons"}, {"id", "b"}, {"children", buttons}},
         {{"name", "Label"}, {"id", "label"}, {"components", {{{"type", "Text"}}}}},
         {{"name", "Dialog"}, {"id", "d"}, {"active", false}, {"children", {
             {{"name", "M0"}, {"id", "m0"}, {"children", {{{"name", "Pic"}, {"id", "pic"}, {"components", {{{"type", "Image"}}}}}}}},
             {{"name", "M1"}, {"id", "m1"}}, {{"name", "M2"}, {"id", "m2"}},
             {{"name", "Count"}, {"id", "count"}, {"components", {{{"type", "Text"}}}}}}}}}}};
    // Each call replaces the same scene file, so a test must start OwnGallery after writing it.
    WriteContent("scenes/OwnGallery.json", scene.dump());
  }
  // Runs only the first frame, where the controller checks its fields, and returns the error's
  // text, or an empty string when the scene starts normally. Exceptions other than runtime_error
  // pass through and fail the test.
  std::string StartError(const std::string& scene) {
    LoadScene(scene);
    try {
      engine_->Frame(1.0 / 60);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(GalleryTest, TwentyEntriesMakeFourPagesAndTheFourthShowsTwoButtons) {
  StartScene("Gallery");
  EXPECT_EQ(TextOf("Canvas/Pager/Label"), "1/4");
  for (int page = 2; page <= 4; ++page) Tap("Canvas/Pager/Next");
  EXPECT_EQ(TextOf("Canvas/Pager/Label"), "4/4");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(IsOn(Slot(i)), i <= 2) << "slot " << i;
  // Next on the last page does nothing: it neither wraps to page 1 nor goes past 4.
  Tap("Canvas/Pager/Next");
  EXPECT_EQ(TextOf("Canvas/Pager/Label"), "4/4");
}

TEST_F(GalleryTest, AnExactMultipleOfSixCountsOneMorePageAndThatPageIsEmpty) {
  // The page count is the number of entries divided by six, rounded down, plus one: 18 gives 3 + 1
  // = 4 with nothing left for the last page, and 20 also gives 4, with two entries there.
  WriteGallery(std::vector<std::string>(18, "0"));
  StartScene("OwnGallery");
  EXPECT_EQ(TextOf("Label"), "1/4");
  for (int step = 0; step < 3; ++step) Controller().StageMove(1);
  EXPECT_EQ(TextOf("Label"), "4/4");
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(IsOn("Buttons/B" + std::to_string(i))) << i;
  // Going back must switch on again the buttons that the empty page hid.
  Controller().StageMove(-1);
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(IsOn("Buttons/B" + std::to_string(i))) << i;
}

TEST_F(GalleryTest, WithNoStageClearedOnlyTheEntriesThatAreAlwaysOpenCanBeOpened) {
  StartScene("Gallery");
  const bool open[] = {true, false, true, false, false, false};  // conditions "0", "12", "0", "1", "2", "3"
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(IsInteractable(Slot(i)), open[i - 1]) << "slot " << i;
    EXPECT_EQ(TextOf(Slot(i) + "/Label"), "");
  }
  EXPECT_EQ(SpriteOf(Slot(4)), "gallery/pic_study") << "a locked entry still shows its picture";
}

TEST_F(GalleryTest, AnEntryOpensOnceTheStageOfItsConditionIsCleared) {
  // The list is out of order and holds 12 and 1 but not 2. Slot 5, whose condition is "2", must
  // stay locked, so neither the number of cleared stages nor a digit inside "12" may open it.
  save_.SaveIntArray(save_keys::kClearStage, {12, 1});
  StartScene("Gallery");
  EXPECT_TRUE(IsInteractable(Slot(2)));
  EXPECT_TRUE(IsInteractable(Slot(4)));
  EXPECT_FALSE(IsInteractable(Slot(5)));
}

TEST_F(GalleryTest, EntriesZeroAndOneShowTheirOwnLayoutsAndEveryOtherOneItsPicture) {
  // Slot 2 needs stage 12, so fewer cleared stages would leave its button dead.
  SaveClearedStages(12);
  StartScene("Gallery");
  const struct {
    int slot;
    const char* shown;
    const char* counter;
  } cases[] = {{1, "Canvas/Viewer/Manga1", "1/20"}, {2, "Canvas/Viewer/Manga2", "2/20"}, {3, "Canvas/Viewer/PictureViewer", "3/20"}};
  for (const auto& c : cases) {
    Tap(Slot(c.slot));
    ASSERT_TRUE(IsOn("Canvas/Viewer"));
    for (const char* part : {"Canvas/Viewer/Manga1", "Canvas/Viewer/Manga2", "Canvas/Viewer/PictureViewer"})
      EXPECT_EQ(IsOn(part), std::string(part) == c.shown) << "slot " << c.slot << ": " << part;
    EXPECT_EQ(TextOf("Canvas/Viewer/Counter"), c.counter);
    Tap("Canvas/Viewer/Close");
    EXPECT_FALSE(IsOn("Canvas/Viewer"));
  }
  // The sprite is read after the viewer has closed; closing leaves the last picture in place.
  EXPECT_EQ(SpriteOf("Canvas/Viewer/PictureViewer/Picture"), "gallery/pic_hello");
  EXPECT_EQ(EntriesShown(), (std::vector<int>{0, 1, 2}));
}

TEST_F(GalleryTest, TheViewerArrowsSkipLockedEntriesAndWrapAroundBothWays) {
  StartScene("Gallery");  // nothing cleared: entries 0 and 2 are the open ones
  Tap(Slot(1));
  Tap("Canvas/Viewer/Next");
  EXPECT_EQ(TextOf("Canvas/Viewer/Counter"), "3/20") << "entry 1 is locked";
  Tap("Canvas/Viewer/Next");
  EXPECT_EQ(TextOf("Canvas/Viewer/Counter"), "1/20") << "every later entry is locked: back to the first open one";
  Tap("Canvas/Viewer/Prev");
  EXPECT_EQ(TextOf("Canvas/Viewer/Counter"), "3/20") << "left of entry 0: from the last entry leftwards";
  // One line for the tap that opened the viewer and one for each arrow; the locked entries passed
  // over leave none.
  EXPECT_EQ(EntriesShown(), (std::vector<int>{0, 2, 0, 2}));
}

TEST_F(GalleryTest, LeftOfTheFirstEntryIsTheLastEntryWhenItIsOpen) {
  // Only stage 24 is cleared, which opens the last entry, so the step left from entry 0 stops
  // there at once.
  save_.SaveIntArray(save_keys::kClearStage, {24});
  StartScene("Gallery");
  Tap(Slot(1));
  Tap("Canvas/Viewer/Prev");
  EXPECT_EQ(TextOf("Canvas/Viewer/Counter"), "20/20");
  Tap("Canvas/Viewer/Next");
  EXPECT_EQ(TextOf("Canvas/Viewer/Counter"), "1/20");
}

TEST_F(GalleryTest, AViewerOnALockedEntryWithNothingOpenStaysWhereItIs) {
  // No condition is "0" and nothing is cleared, so all three entries are locked.
  WriteGallery({"5", "6", "7"});
  StartScene("OwnGallery");
  Controller().gallery_num = 1;  // opened by other means than its buttons
  // The search finds no open entry in either direction and has to end without moving; the counter
  // then shows entry 1 as "2/3".
  Controller().GalleryMove(1);
  EXPECT_EQ(Controller().gallery_num, 1);
  EXPECT_EQ(TextOf("Dialog/Count"), "2/3");
}

TEST_F(GalleryTest, ThePageStartsAtOneAtEveryEntryAndBackLeadsToTheBonusMenu) {
  StartScene("Gallery");
  Tap("Canvas/Pager/Next");
  Tap("Canvas/Pager/Next");
  EXPECT_EQ(TextOf("Canvas/Pager/Label"), "3/4");
  // The second start uses the same engine, so a page kept between visits would show up here as
  // "3/4".
  StartScene("Gallery");
  EXPECT_EQ(TextOf("Canvas/Pager/Label"), "1/4");
  ASSERT_FALSE(TraceOf("bgm").empty());
  Tap("Canvas/TopBar/Back");
  EXPECT_TRUE(RunUntilScene("Bonus"));
}

TEST_F(GalleryTest, AConditionThatIsNeitherZeroNorAStageNumberStopsTheRunNamingTheEntry) {
  // Covers no digits at all, letters before or after digits, a leading space, either sign, and a
  // number too large for a 32-bit int.
  for (const char* bad : {"", "seven", "7a", " 7", "-3", "+3", "99999999999"}) {
    WriteGallery({"0", bad});
    // The engine of the previous round stopped on an error, so each value gets a fresh one.
    MakeEngine();
    EXPECT_NE(StartError("OwnGallery").find("stage_conditions[1] is \"" + std::string(bad) + "\""), std::string::npos) << bad;
  }
  // The stage number has no upper limit here: 25 is beyond the game's 24 stages and still starts,
  // with an entry that stays locked.
  WriteGallery({"0", "00", "25"});  // numbers, just never cleared
  MakeEngine();
  EXPECT_EQ(StartError("OwnGallery"), "");
}

TEST_F(GalleryTest, ConditionsAndPicturesMustComeInPairs) {
  // The scene gives the controller none of its other references, so the count check must come
  // before anything that needs them.
  WriteContent("scenes/Uneven.json", R"({"objects": [
      {"name": "G", "components": [{"type": "GalleryController", "stage_images": ["a", "b"], "stage_conditions": ["0"]}]}]})");
  EXPECT_NE(StartError("Uneven").find("stage_conditions has 1 entries, stage_images 2"), std::string::npos);
}

}  // namespace
}  // namespace pb
