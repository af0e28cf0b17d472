// The player's options: read once from the save, each change saved and applied at once, the
// panel pausing game time, and the defaults playing the game as designed.
#include <gtest/gtest.h>

#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "services/game_services.h"
#include "services/game_save.h"
#include "services/options_manager.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

class OptionsTest : public EngineFixture {
 protected:
  // The menu has one text marked scalable and one that is not, a sound icon, and a button that
  // opens the panel through its id. The panel is a root of its own, which is why its paths begin
  // at Options and not at Canvas.
  OptionsTest() {
    CopyRealContent("prefabs/services.json");
    CopyRealContent("prefabs/options_panel.json");
    WriteContent("scenes/Menu.json", R"({"objects": [
      {"prefab": "services", "id": "services"},
      {"name": "Canvas", "pos": [540, 960], "size": [1080, 1920], "children": [
        {"name": "Open", "size": [100, 100], "components": [{"type": "Image"},
          {"type": "Button", "on_click": [{"target": "#options", "call": "OptionsPanel.Open"}]}]},
        {"name": "Line", "size": [600, 100], "components": [{"type": "Text", "text": "a", "font_size": 40, "scalable": true}]},
        {"name": "Label", "size": [600, 100], "components": [{"type": "Text", "text": "a", "font_size": 40}]},
        {"name": "Sound", "pos": [0, 600], "size": [100, 100], "components": [{"type": "Image", "sprite": "ui/sound_on"},
          {"type": "SoundIcon", "sprites": ["ui/sound_on", "ui/sound_off"]}]}]},
      {"prefab": "options_panel", "id": "options"}]})");
  }
  void Start() {
    LoadScene("Menu");
    RunFrames(1);
  }
  OptionsManager& Options() { return *pb::Find<OptionsManager>(*engine_); }
  // Ends in a slash so that a row and button name can be added directly.
  const char* const kPanel = "Options/Window/";
};

TEST_F(OptionsTest, WithNothingSavedEveryOptionIsTheDesignsAndNothingIsWritten) {
  Start();
  const PlayerOptions o = OptionsManager::Current(*engine_);
  EXPECT_EQ(o.text_size, 100);
  EXPECT_EQ(o.message_speed, 0);
  EXPECT_FALSE(o.auto_advance);
  EXPECT_FALSE(o.skip_read_only);
  EXPECT_EQ(engine_->text_scale(), 1.0f);
  // Reading a default must not store it: the keys stay absent until the player changes something.
  for (auto key : {save_keys::kOptionTextSize, save_keys::kOptionMessageSpeed, save_keys::kOptionAutoAdvance, save_keys::kOptionSkip})
    EXPECT_FALSE(save_.HasKey(key)) << key;
}

// Each key has its own kind of bad value: a size that is not offered, a number past the range, a
// text in place of a number, and a negative. Each falls back alone, without an error.
TEST_F(OptionsTest, SavedValuesOutOfRangeOrOfTheWrongTypeReadAsTheDefault) {
  save_.SaveInt(save_keys::kOptionTextSize, 140);
  save_.SaveInt(save_keys::kOptionMessageSpeed, 9);
  save_.SaveString(save_keys::kOptionAutoAdvance, "on");
  save_.SaveInt(save_keys::kOptionSkip, -1);
  Start();
  const PlayerOptions o = OptionsManager::Current(*engine_);
  EXPECT_EQ(o.text_size, 100);
  EXPECT_EQ(o.message_speed, 0);
  EXPECT_FALSE(o.auto_advance);
  EXPECT_FALSE(o.skip_read_only);
}

TEST_F(OptionsTest, SavedOptionsAreAppliedAtStart) {
  // Saved before Start, because the options are read from the save once.
  save_.SaveInt(save_keys::kOptionTextSize, 150);
  Start();
  EXPECT_EQ(engine_->text_scale(), 1.5f);
  // Only the text marked scalable grows: 40 × 1.5 = 60.
  EXPECT_FLOAT_EQ(Find("Canvas/Line").GetComponent<Text>()->Style().font_size, 60);
  EXPECT_FLOAT_EQ(Find("Canvas/Label").GetComponent<Text>()->Style().font_size, 40);  // captions keep their size
}

TEST_F(OptionsTest, TheRowsOfThePanelSaveApplyAndTraceTheirValues) {
  Start();
  Tap("Canvas/Open");
  struct Case {
    const char* button;
    const char* name;
    std::string_view key;
    int value;
  };
  const Case cases[] = {
      {"TextSize/Size125", "text_size", save_keys::kOptionTextSize, 125},
      {"MessageSpeed/Fast", "message_speed", save_keys::kOptionMessageSpeed, 3},
      {"AutoAdvance/On", "auto_advance", save_keys::kOptionAutoAdvance, 1},
      {"Skip/Read", "skip", save_keys::kOptionSkip, 1},
  };
  // The taps follow one another in the same open panel, and each must reach the save, the
  // manager's own value and the trace.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Tap(std::string(kPanel) + c.button);
    EXPECT_EQ(save_.LoadInt(c.key), c.value);
    EXPECT_EQ(Options().Get(c.name), c.value);
    // The tap itself runs a frame, so the event carries the number of the frame before the current
    // one.
    EXPECT_EQ(TraceOf("option").back(), (nlohmann::json{{"event", "option"}, {"frame", engine_->time().frame - 1}, {"name", c.name}, {"value", c.value}}));
  }
  EXPECT_EQ(engine_->text_scale(), 1.25f);
  // The chosen size is marked green, and the size that was chosen before goes back to the plain
  // button.
  EXPECT_EQ(Find(std::string(kPanel) + "TextSize/Size125").GetComponent<Image>()->sprite.name, "ui/button_green");
  EXPECT_EQ(Find(std::string(kPanel) + "TextSize/Size100").GetComponent<Image>()->sprite.name, "ui/button");
}

TEST_F(OptionsTest, VolumeStepsWriteTheSoundKeysWithinTheirRange) {
  Start();
  Tap("Canvas/Open");
  Tap(std::string(kPanel) + "Music/Down");
  Tap(std::string(kPanel) + "Music/Down");
  // Two steps of 20 down from the default of 100 give 60. The effects volume is a separate key and
  // stays where it was.
  EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), 60.0f);
  EXPECT_EQ(save_.LoadFloat(save_keys::kSe), 100.0f);
  EXPECT_EQ(Find(std::string(kPanel) + "Music/Value").GetComponent<Text>()->text, "60%");
  Tap(std::string(kPanel) + "Effects/Up");  // already at the top
  EXPECT_EQ(save_.LoadFloat(save_keys::kSe), 100.0f);
  // Set takes values between the steps and returns an empty text on success. From 10, a step down
  // would give -10, so the result is held at 0.
  ASSERT_TRUE(Options().Set("se", 10).empty());
  Tap(std::string(kPanel) + "Effects/Down");
  EXPECT_EQ(save_.LoadFloat(save_keys::kSe), 0.0f);
  EXPECT_EQ(TraceOf("volume").back()["percent"], 0.0);
}

TEST_F(OptionsTest, TheSoundSwitchShowsOffOnceTheMusicIsSteppedDownToNothing) {
  Start();
  Tap("Canvas/Open");
  // Five steps of 20 take the music from 100 to 0.
  for (int i = 0; i < 5; ++i) Tap(std::string(kPanel) + "Music/Down");
  Tap(std::string(kPanel) + "Close");
  // The icon is brought up to date in a frame, not by the tap. The effects are still at 100 here,
  // so it follows the music alone.
  RunFrames(1);
  EXPECT_EQ(Find("Canvas/Sound").GetComponent<Image>()->sprite.name, "ui/sound_off");
  ASSERT_TRUE(Options().Set("bgm", 20).empty());
  RunFrames(1);
  EXPECT_EQ(Find("Canvas/Sound").GetComponent<Image>()->sprite.name, "ui/sound_on");
}

TEST_F(OptionsTest, AMenuSoundSwitchAtAVolumeBetweenStepsTurnsBothVolumesOff) {
  Start();
  save_.SaveFloat(save_keys::kBgm, 60);
  // A music volume of 60 counts as on, so the switch turns the sound off and returns the new
  // state, false. The effects volume goes to 0 with it although only the music had been saved.
  EXPECT_FALSE(ToggleSound(*engine_));
  EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), 0.0f);
  EXPECT_EQ(save_.LoadFloat(save_keys::kSe), 0.0f);
}

TEST_F(OptionsTest, ResetPutsEveryOptionBackAndSavesOnlyWhatChanged) {
  Start();
  ASSERT_TRUE(Options().Set("text_size", 150).empty());
  ASSERT_TRUE(Options().Set("bgm", 40).empty());
  Tap("Canvas/Open");
  // Taken once the panel is open, so that only the saves made by the reset are counted.
  const size_t saves = TraceOf("save").size();
  Tap(std::string(kPanel) + "Reset");
  // Only the text size and the music differ from their defaults, which makes two saves. An option
  // already at its default is not written again.
  EXPECT_EQ(TraceOf("save").size(), saves + 2);
  EXPECT_EQ(save_.LoadInt(save_keys::kOptionTextSize), 100);
  EXPECT_EQ(save_.LoadFloat(save_keys::kBgm), 100.0f);
  EXPECT_EQ(engine_->text_scale(), 1.0f);
}

TEST_F(OptionsTest, SettingAnOptionToAValueItDoesNotTakeIsAnErrorThatChangesNothing) {
  Start();
  // Covers a size between those offered, numbers just outside a range on either side, and a name
  // that no option has. Each must return an error text.
  const std::pair<const char*, int> bad[] = {{"text_size", 110}, {"message_speed", 4}, {"auto_advance", 2}, {"skip", -1}, {"bgm", 101}, {"colour", 1}};
  for (const auto& [name, value] : bad) {
    SCOPED_TRACE(name);
    EXPECT_NE(Options().Set(name, value), "");
  }
  EXPECT_TRUE(TraceOf("option").empty());
}

TEST_F(OptionsTest, GameTimeStandsStillWhileThePanelIsOpen) {
  Start();
  Tap("Canvas/Open");
  EXPECT_TRUE(engine_->is_paused());
  // Game time is compared exactly: two seconds of frames must not add even a fraction. The frames
  // themselves go on, as the tap on Close has to work during the pause.
  const double now = engine_->time().now;
  RunSeconds(2);
  EXPECT_EQ(engine_->time().now, now);
  Tap(std::string(kPanel) + "Close");
  EXPECT_FALSE(engine_->is_paused());
  RunSeconds(1);
  // Compared with 0.9 and not the full second, to leave room for the rounding to whole frames.
  EXPECT_GT(engine_->time().now, now + 0.9);
  const auto opened = TraceOf("options");
  // Opening and closing write one event each, in that order.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0]["open"], true);
  EXPECT_EQ(opened[1]["open"], false);
}

TEST_F(OptionsTest, LeavingTheSceneWithThePanelOpenLetsTimeGoOn) {
  WriteContent("scenes/Other.json", R"({"objects": [{"prefab": "services", "id": "services"}]})");
  Start();
  Tap("Canvas/Open");
  // The panel belongs to the menu scene and is unloaded without its Close button being used. The
  // pause must end with it, or the next scene would stand still with nothing there to resume it.
  LoadScene("Other");
  RunFrames(2);
  EXPECT_FALSE(engine_->is_paused());
}

}  // namespace
}  // namespace pb
