// The bonus menu: its start, its switches and the scenes it leads to.
#include <gtest/gtest.h>

#include "menus/bonus_controller.h"
#include "menus/menu_fixture.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"

namespace pb {
namespace {

// Each test prepares the save or the run's GameState, starts the Bonus scene through MenuFixture,
// taps controls by their path, and then reads back sprites, texts, saved values and trace lines.
// What the scene should find has to be stored before StartScene. Taps that lead elsewhere are
// followed by RunUntilScene, because the new scene arrives only after further frames.
class BonusMenuTest : public MenuFixture {};

TEST_F(BonusMenuTest, TheEndingControlShowsOnlyWithAll24StagesCleared) {
  // 23 sits just below the limit, so showing the control one stage too early fails here.
  for (int cleared : {0, 23, 24}) {
    SaveClearedStages(cleared);
    StartScene("Bonus");
    EXPECT_EQ(IsOn("Canvas/AfterClear/Ending"), cleared == 24) << cleared << " cleared";
  }
  // Ties the 24 used above to the game's own count; if stages are added, this fails and the cases
  // need new numbers.
  EXPECT_EQ(GameState::Of(*engine_).stage_count, 24);
}

TEST_F(BonusMenuTest, EnteringTheMenuLeavesTheEndingTheMedalsAndTheLoadingOverlayAlone) {
  save_.SaveInt(save_keys::kEnding, 0);
  StartScene("Title");
  pb::Find<DialogManager>(*engine_)->Loading(true);
  StartScene("Bonus");
  EXPECT_EQ(save_.LoadInt(save_keys::kEnding), 0);
  // HasKey tells a coin value that was never written from a stored 0, which a plain load might
  // not.
  EXPECT_FALSE(save_.HasKey(save_keys::kCoin));
  EXPECT_TRUE(IsOn("Services/Dialog/Loading")) << "the scene transition switches it off, not the menu";
  ASSERT_FALSE(TraceOf("bgm").empty());
  EXPECT_EQ(TraceOf("bgm").back()["num"], 0);
}

TEST_F(BonusMenuTest, ALanguageChosenHereIsSavedAndTheTitleReadsItBack) {
  SetDeviceLanguage("ja");
  StartScene("Title");
  Tap("Canvas/Bonus");
  ASSERT_TRUE(RunUntilScene("Bonus"));
  // From Japanese, the first tap gives Chinese and the second English.
  Tap("Canvas/TopBar/Language");
  Tap("Canvas/TopBar/Language");
  EXPECT_EQ(save_.LoadInt(save_keys::kLanguage), kLanguageEnglish);
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Language"), "menus/lang_en");
  EXPECT_EQ(TextOf("Canvas/TopBar/Title"), "Extras") << "the menu's texts follow the switch at once";
  Tap("Canvas/TopBar/Back");
  ASSERT_TRUE(RunUntilScene("Title"));
  // The device is still Japanese, so an English title can only come from the saved value.
  EXPECT_EQ(TraceOf("language").back()["source"], "saved");
  EXPECT_EQ(TextOf("Canvas/Start/Label"), "Start");
}

TEST_F(BonusMenuTest, TheSoundSwitchTurnsMusicAndEffectsOffAndOnTogether) {
  StartScene("Bonus");
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Sound"), "ui/sound_on");
  Tap("Canvas/TopBar/Sound");
  EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), 0);
  EXPECT_EQ(save_.LoadFloat(save_keys::kSe), 0);
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Sound"), "ui/sound_off");
  Tap("Canvas/TopBar/Sound");
  EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), 100);
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Sound"), "ui/sound_on");
}

TEST_F(BonusMenuTest, TheControlsLoadTheBonusScenesByName) {
  // The ending control is among the cases below and shows only with all 24 stages cleared.
  SaveClearedStages(24);
  const std::pair<const char*, const char*> cases[] = {
      {"Canvas/Stories", "StorySelect"}, {"Canvas/Gallery", "Gallery"}, {"Canvas/Opening", "Opning"},
      {"Canvas/AfterClear/Ending", "Ending"}, {"Canvas/TopBar/Back", "Title"}};
  for (auto [control, scene] : cases) {
    StartScene("Bonus");
    Tap(control);
    EXPECT_TRUE(RunUntilScene(scene)) << control;
  }
  StartScene("Bonus");
  Tap("Canvas/TopBar/Info");
  EXPECT_EQ(web_.urls, std::vector<std::string>{"pages/info.html"});
}

TEST_F(BonusMenuTest, TheFreeMedalControlOpensTheDailyFreeMedalPanel) {
  save_.SaveInt(save_keys::kCoin, 350);
  StartScene("Bonus");
  EXPECT_FALSE(IsOn("Canvas/FreeMedalPanel/Panel"));
  Tap("Canvas/FreeMedalButton");
  EXPECT_TRUE(IsOn("Canvas/FreeMedalPanel/Panel"));
  EXPECT_EQ(TextOf("Canvas/FreeMedalPanel/Panel/Coins/Value"), "350");
}

TEST_F(BonusMenuTest, GoStageIgnoresItsArgumentAndLoadsTheStageOfThisRun) {
  // The run's stage differs from the argument below, so the scene reached tells which of the two
  // was used.
  GameState::Of(*engine_).now_stage = 2;
  StartScene("Bonus");
  engine_->FindComponent<BonusController>()->GoStage(5);
  EXPECT_TRUE(RunUntilScene("Stage2"));
}

}  // namespace
}  // namespace pb
