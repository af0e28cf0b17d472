// The stage select: pages, unlocking, starting a stage, the switches and the one-time announcement.
#include <gtest/gtest.h>

#include "menus/menu_fixture.h"
#include "menus/stage_select_controller.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"

namespace pb {
namespace {

class StageSelectTest : public MenuFixture {
 protected:
  // The result is dereferenced straight away, so StageSelect has to be loaded before this is
  // called.
  StageSelectController& Controller() { return *engine_->FindComponent<StageSelectController>(); }
  // Slots count from 1 to 6 within the visible page, so the same path shows a different stage
  // after paging.
  std::string Slot(int i) { return "Canvas/Stages/Slot" + std::to_string(i); }
  std::string PageLabel() { return TextOf("Canvas/Pager/Label"); }
};

TEST_F(StageSelectTest, TheScreenOpensOnThePageOfTheNextStageWithTheStagesBeforeItOpen) {
  // With six stages to a page, 8 cleared makes stage 9 the next one: page 2, which starts at
  // STAGE7, with slots 1 to 3 open and slots 1 and 2 marked. With 6 cleared the next is stage 7,
  // so page 2 opens with one open slot. With 24 cleared there is no next stage, and the last page
  // is shown.
  const struct {
    int cleared;
    const char* label;
    const char* first_slot;
    std::vector<bool> interactable;  // slots 1 to 6
    std::vector<bool> cleared_marks;
    bool after_clear;
  } cases[] = {
      {0, "1/4", "STAGE1", {true, false, false, false, false, false}, {false, false, false, false, false, false}, false},
      {6, "2/4", "STAGE7", {true, false, false, false, false, false}, {false, false, false, false, false, false}, false},
      {8, "2/4", "STAGE7", {true, true, true, false, false, false}, {true, true, false, false, false, false}, false},
      {24, "4/4", "STAGE19", {true, true, true, true, true, true}, {true, true, true, true, true, true}, true},
  };
  for (const auto& c : cases) {
    // Saved before the scene loads, since the screen takes its page and its open slots from the
    // saved list when it starts.
    SaveClearedStages(c.cleared);
    StartScene("StageSelect");
    EXPECT_EQ(PageLabel(), c.label) << c.cleared << " cleared";
    EXPECT_EQ(TextOf(Slot(1) + "/Label"), c.first_slot) << c.cleared << " cleared";
    for (int i = 1; i <= 6; ++i) {
      // Slots count from 1 and the vectors from 0, hence the i - 1.
      EXPECT_EQ(IsInteractable(Slot(i)), c.interactable[i - 1]) << c.cleared << " cleared, slot " << i;
      EXPECT_EQ(IsOn(Slot(i) + "/Cleared"), c.cleared_marks[i - 1]) << c.cleared << " cleared, slot " << i;
    }
    EXPECT_EQ(IsOn("Canvas/AfterClear"), c.after_clear) << c.cleared << " cleared";
    EXPECT_EQ(GameState::Of(*engine_).stage_count, 24);
  }
}

// 23 cleared is the boundary case: the next stage, 24, is the sixth slot of page 4, so it is open
// but not yet marked.
TEST_F(StageSelectTest, AfterClearNeedsAll24StagesNot23) {
  SaveClearedStages(23);
  StartScene("StageSelect");
  EXPECT_FALSE(IsOn("Canvas/AfterClear"));
  EXPECT_EQ(PageLabel(), "4/4");
  EXPECT_TRUE(IsInteractable(Slot(6))) << "stage 24 opens once stage 23 is cleared";
  EXPECT_FALSE(IsOn(Slot(6) + "/Cleared"));
}

TEST_F(StageSelectTest, TheArrowsPageWithinTheFirstAndLastPageAndEachPageIsLabelledAndTraced) {
  StartScene("StageSelect");
  // Already on page 1, so this tap must change nothing; the trace check at the end also depends on
  // that.
  Tap("Canvas/Pager/Prev");
  EXPECT_EQ(PageLabel(), "1/4");
  for (int page = 2; page <= 4; ++page) Tap("Canvas/Pager/Next");
  EXPECT_EQ(PageLabel(), "4/4");
  // Slot 6 of page 4 is stage 3 * 6 + 6 = 24.
  EXPECT_EQ(TextOf(Slot(6) + "/Label"), "STAGE24");
  EXPECT_EQ(SpriteOf(Slot(6)), "menus/stages/stage24");
  Tap("Canvas/Pager/Next");
  EXPECT_EQ(PageLabel(), "4/4");
  std::vector<int> pages;
  for (const auto& line : TraceOf("page")) pages.push_back(line["page"]);
  // The opening page and each real page change write one line. The taps beyond either end write
  // none, or 1 or 4 would appear twice.
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(StageSelectTest, TwoQuickStageCallsStartOnlyTheFirstStage) {
  SaveClearedStages(6);
  StartScene("StageSelect");
  // GoStage takes the slot on the current page. With 6 cleared that is page 2, so slot 1 is stage
  // 7 and the refused slot 2 would have been stage 8. No frame runs between the two calls.
  Controller().GoStage(1);
  Controller().GoStage(2);  // a second tap while the first stage loads
  EXPECT_EQ(GameState::Of(*engine_).now_stage, 7);
  // An ASSERT, because the next line indexes the first entry.
  ASSERT_EQ(TraceOf("stage_start").size(), 1u);
  EXPECT_EQ(TraceOf("stage_start")[0]["stage"], 7);
  EXPECT_TRUE(RunUntilScene("Stage7"));
  EXPECT_EQ(SceneLoadsStarted(), std::vector<std::string>{"Stage7"});
}

TEST_F(StageSelectTest, TappingALockedStageStartsNothing) {
  StartScene("StageSelect");
  // With nothing cleared only stage 1 is open. The tap on slot 1 afterwards shows that a refused
  // tap does not block a later valid one.
  Tap(Slot(2));
  EXPECT_TRUE(TraceOf("stage_start").empty());
  Tap(Slot(1));
  EXPECT_TRUE(RunUntilScene("Stage1"));
  EXPECT_EQ(GameState::Of(*engine_).now_stage, 1);
}

TEST_F(StageSelectTest, TheLanguageSwitchCyclesThroughTheThreeLanguagesAndSavesEachStep) {
  StartScene("StageSelect");
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Language"), "menus/lang_jp");
  // The screen starts in Japanese, so three taps go to Chinese, English and back to Japanese,
  // covering the wrap-around.
  const struct {
    int language;
    const char *picture, *title, *after_clear;
  } steps[] = {{kLanguageChinese, "menus/lang_ch", "選擇關卡", "全部關卡破解！恭喜！"},
               {kLanguageEnglish, "menus/lang_en", "Stages", "Every stage cleared. Well done!"},
               {kLanguageJapanese, "menus/lang_jp", "ステージ選択", "全ステージクリア！おめでとう！"}};
  for (const auto& step : steps) {
    Tap("Canvas/TopBar/Language");
    EXPECT_EQ(GameState::Of(*engine_).test_language, step.language);
    // The running state and the save are checked separately, so a switch that changed only one of
    // them would fail.
    EXPECT_EQ(save_.LoadInt(save_keys::kLanguage), step.language);
    EXPECT_EQ(SpriteOf("Canvas/TopBar/Language"), step.picture);
    EXPECT_EQ(TextOf("Canvas/TopBar/Title"), step.title) << "the texts on screen change at once";
    EXPECT_EQ(TextOf("Canvas/AfterClear/Caption"), step.after_clear) << "switched off, and changed all the same";
  }
}

TEST_F(StageSelectTest, TheLanguageSwitchKeepsAndResavesAValueOutsideTheThreeLanguages) {
  // 0 is none of the three languages. The picture then stays as the scene has it, and the tap
  // writes the same 0 back instead of moving on to a language.
  GameState::Of(*engine_).test_language = 0;
  StartScene("StageSelect");
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Language"), "menus/lang_jp") << "left as wired";
  Tap("Canvas/TopBar/Language");
  EXPECT_EQ(GameState::Of(*engine_).test_language, 0);
  EXPECT_EQ(save_.LoadInt(save_keys::kLanguage), 0);
}

TEST_F(StageSelectTest, TheSoundSwitchPressedTwiceReturnsMusicEffectsAndPictureToWhereTheyStarted) {
  for (float start : {100.0f, 0.0f}) {
    save_.SaveFloat(save_keys::kBgm, start);
    save_.SaveFloat(save_keys::kSe, start);
    // Built after the volumes are saved, so that the new engine starts from them. Each round also
    // gets a fresh trace, which the exact list of four volumes below relies on.
    MakeEngine();
    StartScene("StageSelect");
    const std::string start_picture = start == 100 ? "ui/sound_on" : "ui/sound_off";
    EXPECT_EQ(SpriteOf("Canvas/TopBar/Sound"), start_picture);
    Tap("Canvas/TopBar/Sound");
    // 100 - start flips between the two values: 100 becomes 0 and 0 becomes 100.
    EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), 100 - start);
    EXPECT_EQ(save_.LoadFloat(save_keys::kSe), 100 - start);
    EXPECT_NE(SpriteOf("Canvas/TopBar/Sound"), start_picture);
    Tap("Canvas/TopBar/Sound");
    EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), start);
    EXPECT_EQ(save_.LoadFloat(save_keys::kSe), start);
    EXPECT_EQ(SpriteOf("Canvas/TopBar/Sound"), start_picture);
    std::vector<double> volumes;
    for (const auto& line : TraceOf("volume")) volumes.push_back(line["percent"]);
    // Each tap traces two volumes, one for music and one for effects. Starting at 100 the list is
    // {0, 0, 100, 100}.
    EXPECT_EQ(volumes, (std::vector<double>{100 - start, 100 - start, start, start})) << "music and effects together";
  }
}

TEST_F(StageSelectTest, TheInformationLinkOpensTheAddressOfTheSettings) {
  StartScene("StageSelect");
  Tap("Canvas/TopBar/Info");
  EXPECT_EQ(web_.urls, std::vector<std::string>{"pages/info.html"});
}

TEST_F(StageSelectTest, TheControlsLoadTheTitleAndOnceEverythingIsClearedTheOpeningAndTheEnding) {
  // The Opening and Ending buttons sit under Canvas/AfterClear, which is switched on only when all
  // 24 stages are cleared.
  SaveClearedStages(24);
  StartScene("StageSelect");
  Tap("Canvas/TopBar/Back");
  EXPECT_TRUE(RunUntilScene("Title"));
  // Each button leaves the stage select, so the scene is loaded again before the next one is
  // tapped.
  StartScene("StageSelect");
  Tap("Canvas/AfterClear/Opening");
  EXPECT_TRUE(RunUntilScene("Opning"));
  StartScene("StageSelect");
  Tap("Canvas/AfterClear/Ending");
  EXPECT_TRUE(RunUntilScene("Ending"));
}

TEST_F(StageSelectTest, TheFirstVisitAfterTheEndingAnnouncesTheExtrasOnceAndGives8000MedalsToAPlayerWithout) {
  // A saved 0 makes the announcement due, and showing it turns the value into 1. A missing key
  // means there is nothing to announce, as a later test checks.
  save_.SaveInt(save_keys::kEnding, 0);
  StartScene("StageSelect");
  EXPECT_TRUE(IsOn("Canvas/Announcement"));
  EXPECT_EQ(save_.LoadInt(save_keys::kEnding), 1);
  EXPECT_EQ(save_.LoadInt(save_keys::kCoin), 8000);
  EXPECT_EQ(TraceOf("announcement").size(), 1u);
  ASSERT_EQ(TraceOf("se").size(), 1u);
  EXPECT_EQ(TraceOf("se")[0]["num"], 5);
  Tap("Canvas/Announcement/Ok");
  EXPECT_FALSE(IsOn("Canvas/Announcement"));

  // A count other than 8000, so that a second gift would show up in the check below.
  save_.SaveInt(save_keys::kCoin, 120);
  StartScene("StageSelect");
  EXPECT_FALSE(IsOn("Canvas/Announcement")) << "a later visit shows nothing";
  EXPECT_EQ(save_.LoadInt(save_keys::kCoin), 120);
  // Both visits share one engine and one trace, so a count still at 1 means the second visit added
  // nothing.
  EXPECT_EQ(TraceOf("announcement").size(), 1u);
  EXPECT_EQ(TraceOf("se").size(), 1u);
}

TEST_F(StageSelectTest, APlayerWhoAlreadyHasMedalsKeepsTheCountAndStillSeesTheAnnouncement) {
  save_.SaveInt(save_keys::kEnding, 0);
  save_.SaveInt(save_keys::kCoin, 300);
  StartScene("StageSelect");
  EXPECT_TRUE(IsOn("Canvas/Announcement"));
  // The gift is neither added to the count nor put in its place: 300 stays 300, not 8300 or 8000.
  EXPECT_EQ(save_.LoadInt(save_keys::kCoin), 300);
}

TEST_F(StageSelectTest, WithoutTheEndingReachedThereIsNoAnnouncementAndNoMedals) {
  StartScene("StageSelect");
  EXPECT_FALSE(IsOn("Canvas/Announcement"));
  // HasKey rather than a loaded value, so that the test also fails if the screen merely creates
  // the key.
  EXPECT_FALSE(save_.HasKey(save_keys::kCoin));
  EXPECT_FALSE(save_.HasKey(save_keys::kEnding));
}

TEST_F(StageSelectTest, EnteringTheScreenSwitchesTheLoadingOverlayOff) {
  StartScene("Title");
  // Qualified with pb:: because the fixture's own Find, which takes a path, would otherwise hide
  // this one. The overlay hangs under Services rather than the scene's Canvas, so it is still on
  // when the next scene loads.
  pb::Find<DialogManager>(*engine_)->Loading(true);  // as a scene change that ended with the old scene leaves it
  ASSERT_TRUE(IsOn("Services/Dialog/Loading"));
  StartScene("StageSelect");
  EXPECT_FALSE(IsOn("Services/Dialog/Loading"));
}

}  // namespace
}  // namespace pb
