// The boot scene, the title, the opening and the ending, and how the display language is settled.
#include <gtest/gtest.h>

#include "menus/language_image.h"
#include "menus/logo_controller.h"
#include "menus/menu_fixture.h"
#include "menus/language_switch.h"
#include "services/game_services.h"
#include "menus/start_controller.h"
#include "services/data_manager.h"
#include "services/game_save.h"

namespace pb {
namespace {

// Follows the player from the boot notice through logo and title to the opening, the ending and
// the bonus menu, and checks which language each screen shows. The boot notice goes by the device
// language, while the title settles on the saved language or else the device's and puts it in
// GameState, where later scenes read it. The fixture's save outlives MakeEngine, so a test can
// start a fresh engine on old saves. Timed tests advance the engine frame by frame and compare
// engine time, not the wall clock.
class BootAndTitleTest : public MenuFixture {};

// ---------------------------------------------------------------------------------------------
// Language
// ---------------------------------------------------------------------------------------------

TEST(DeviceLanguage, MapsJapaneseAndKoreanToJapaneseAnyChineseToChineseAndTheRestToEnglish) {
  // A region may follow an underscore or a hyphen, and case does not matter ("ZH-Hant"). "jav"
  // guards against matching by prefix: it begins with "ja" but is another language, so it falls to
  // English like the empty code.
  const struct {
    const char* code;
    int language;
  } cases[] = {
      {"ja", kLanguageJapanese}, {"ko", kLanguageJapanese}, {"ja_JP", kLanguageJapanese},
      {"zh", kLanguageChinese},  {"zh-TW", kLanguageChinese}, {"zh-CN", kLanguageChinese}, {"ZH-Hant", kLanguageChinese},
      {"en", kLanguageEnglish},  {"fr", kLanguageEnglish},    {"", kLanguageEnglish},      {"jav", kLanguageEnglish},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageIndexForDevice(c.code), c.language) << "\"" << c.code << "\"";
}

// Holds the tests of where the title takes its language from; they share one check that can run
// several times in a test against the same save.
class TitleLanguageTest : public MenuFixture {
 protected:
  // Starts the title on a fresh engine and checks that GameState and the single trace line agree
  // on the language and its source. Anything a test puts in save_ beforehand is still there, since
  // MakeEngine does not clear it.
  void ExpectSettled(const std::string& device, int language, const std::string& source) {
    MakeEngine();
    SetDeviceLanguage(device);
    StartScene("Title");
    EXPECT_EQ(GameState::Of(*engine_).test_language, language) << device;
    // Exactly one line, even on the second or third call in a test, and the checks below index it,
    // so a failure has to stop here.
    ASSERT_EQ(TraceOf("language").size(), 1u);
    EXPECT_EQ(TraceOf("language")[0]["value"], language) << device;
    EXPECT_EQ(TraceOf("language")[0]["source"], source) << device;
  }
};

TEST_F(TitleLanguageTest, WithoutASavedLanguageTheTitleDetectsTheDevicesEveryTimeAndSavesNothing) {
  ExpectSettled("ko", kLanguageJapanese, "detected");
  ExpectSettled("fr", kLanguageEnglish, "detected");
  ExpectSettled("zh-TW", kLanguageChinese, "detected");
  // A detected language that got saved would turn the next start's source into "saved" and pin the
  // player to the first device language.
  EXPECT_FALSE(save_.HasKey(save_keys::kLanguage));
}

TEST_F(TitleLanguageTest, ASavedLanguageWinsOverTheDeviceAndIsKeptAsSaved) {
  save_.SaveInt(save_keys::kLanguage, kLanguageChinese);
  ExpectSettled("ja", kLanguageChinese, "saved");
  save_.SaveInt(save_keys::kLanguage, 0);  // not a language the switch writes: kept, read as Japanese
  ExpectSettled("en", 0, "saved");
  EXPECT_EQ(TextOf("Canvas/Start/Label"), "はじめる");
}

TEST_F(BootAndTitleTest, TheTitlesLanguagePicturesShowTheLanguageSettledOnTheVeryFirstBoot) {
  const struct {
    const char* device;
    const char* picture;
    const char* start_label;
  } cases[] = {{"ja", "menus/lang_jp", "はじめる"}, {"zh-CN", "menus/lang_ch", "開始遊戲"}, {"de", "menus/lang_en", "Start"}};
  for (const auto& c : cases) {
    // A fresh engine for each device makes every case a first boot, with no language left over in
    // GameState.
    MakeEngine();
    SetDeviceLanguage(c.device);
    StartScene("Title");
    EXPECT_EQ(SpriteOf("Canvas/Language"), c.picture) << c.device;
    EXPECT_EQ(TextOf("Canvas/Start/Label"), c.start_label) << c.device;
  }
}

TEST_F(BootAndTitleTest, TheTitlesLanguageBadgeSwitchesToTheNextLanguageSavesItAndEveryTextFollows) {
  SetDeviceLanguage("ja");
  StartScene("Title");
  // Each row is the state after one more tap, starting from Japanese; the third tap comes back
  // round to it.
  const struct {
    int language;
    const char *picture, *start_label, *bonus_label;
  } steps[] = {{kLanguageChinese, "menus/lang_ch", "開始遊戲", "特典"},
               {kLanguageEnglish, "menus/lang_en", "Start", "Extras"},
               {kLanguageJapanese, "menus/lang_jp", "はじめる", "おまけ"}};
  for (const auto& step : steps) {
    Tap("Canvas/Language");
    EXPECT_EQ(GameState::Of(*engine_).test_language, step.language);
    EXPECT_EQ(save_.LoadInt(save_keys::kLanguage), step.language);
    EXPECT_EQ(TraceOf("language").back()["source"], "switched");
    EXPECT_EQ(SpriteOf("Canvas/Language"), step.picture);
    EXPECT_EQ(TextOf("Canvas/Start/Label"), step.start_label);
    EXPECT_EQ(TextOf("Canvas/Bonus/Label"), step.bonus_label);
  }
}

TEST_F(BootAndTitleTest, ASavedChineseOnAJapaneseDeviceShowsTheJapaneseNoticeAndChineseEverywhereElse) {
  save_.SaveInt(save_keys::kLanguage, kLanguageChinese);
  SetDeviceLanguage("ja");
  StartScene("Boot");
  // The save says Chinese, yet the notice is Japanese: the boot scene does not consult the saved
  // language.
  EXPECT_TRUE(IsOn("Canvas/NoticeJa"));
  EXPECT_FALSE(IsOn("Canvas/NoticeZh"));

  StartScene("Title");
  EXPECT_EQ(TextOf("Canvas/Start/Label"), "開始遊戲");
  StartScene("StageSelect");
  EXPECT_EQ(SpriteOf("Canvas/TopBar/Language"), "menus/lang_ch");
  EXPECT_EQ(TextOf("Canvas/TopBar/Title"), "選擇關卡");
}

TEST_F(BootAndTitleTest, LanguageImageShowsJapaneseForAnyValueButOneAndTwo) {
  // The three sprite names are plain markers, so the name read back tells which field was chosen.
  WriteContent("scenes/Pictures.json", R"({"objects": [{"name": "Flag", "components": [
      {"type": "Image"}, {"type": "LanguageImage", "sp_jp": "jp", "sp_ch": "ch", "sp_en": "en"}]}]})");
  const std::pair<int, const char*> cases[] = {{-1, "jp"}, {1, "ch"}, {2, "en"}, {0, "jp"}, {3, "jp"}};
  for (auto [language, sprite] : cases) {
    // Set directly, because going through the title would settle a language of its own and values
    // such as -1 or 3 would never reach the component.
    GameState::Of(*engine_).test_language = language;
    StartScene("Pictures");
    EXPECT_EQ(SpriteOf("Flag"), sprite) << "language " << language;
  }
}

TEST_F(BootAndTitleTest, ALanguageImageWithoutAnImageStopsTheRunNamingTheObject) {
  WriteContent("scenes/Pictures.json", R"({"objects": [{"name": "Flag", "components": [{"type": "LanguageImage"}]}]})");
  // LoadScene leaves the first frame to the test, so the component's error is thrown inside the
  // try below.
  LoadScene("Pictures");
  try {
    engine_->Frame(1.0 / 60);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Flag: LanguageImage: needs an Image"), std::string::npos) << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Boot
// ---------------------------------------------------------------------------------------------

TEST_F(BootAndTitleTest, TheBootNoticeFollowsTheDeviceLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"ko", "Canvas/NoticeJa"}, {"zh", "Canvas/NoticeZh"}, {"fr", "Canvas/NoticeEn"}};
  for (auto [device, notice] : cases) {
    MakeEngine();
    SetDeviceLanguage(device);
    StartScene("Boot");
    // Checks all three notices, so one left on beside the right one fails as well.
    for (const char* each : {"Canvas/NoticeJa", "Canvas/NoticeZh", "Canvas/NoticeEn"})
      EXPECT_EQ(IsOn(each), std::string(each) == notice) << device << ": " << each;
    EXPECT_FALSE(IsOn("Canvas/Logo")) << "nothing else happens before the notice is dismissed";
  }
}

TEST_F(BootAndTitleTest, DismissingTheNoticeShowsTheLogoThenTheAnimationThenTheTitleWithoutOverlay) {
  SetDeviceLanguage("en");
  StartScene("Boot");
  // Longer than the logo's whole showing, so a notice that gave way to a timer instead of a tap
  // would be caught.
  RunSeconds(2);
  EXPECT_FALSE(IsOn("Canvas/Logo"));
  EXPECT_EQ(ActiveScene(), "Boot");

  Tap("Canvas/NoticeEn/Ok");
  EXPECT_FALSE(IsOn("Canvas/NoticeEn"));
  EXPECT_TRUE(IsOn("Canvas/Logo"));
  // 1.4 seconds and then 0.2 more bracket the change: the logo must still be there at 1.4 and be
  // gone by 1.6.
  RunSeconds(1.4);
  EXPECT_TRUE(IsOn("Canvas/Logo"));
  RunSeconds(0.2);
  EXPECT_FALSE(IsOn("Canvas/Logo"));
  EXPECT_TRUE(IsOn("Canvas/Anim"));
  EXPECT_TRUE(RunUntilScene("Title", 4 * 60));
  // Other scene changes appear in these traces, so empty ones show that the boot scene went round
  // the shared loader.
  EXPECT_TRUE(TraceOf("loading").empty()) << "the boot scene's loader shows no loading overlay";
  EXPECT_TRUE(SceneLoadsStarted().empty()) << "the boot scene's loader is its own";
}

TEST_F(BootAndTitleTest, TheTitleBecomesActiveNoEarlierThanFourAndAHalfSecondsAfterStartAnim) {
  StartScene("Boot");
  auto* logo = engine_->FindComponent<LogoController>();
  ASSERT_NE(logo, nullptr);
  // Taken before StartAnim, so that the measured span covers the whole wait.
  const double started = engine_->time().now;
  logo->StartAnim();
  logo->StartAnim();  // a second call starts nothing more
  // Stays negative until the title is first seen, which also ends the loop; otherwise the loop
  // gives up after 360 frames, six seconds.
  double title_at = -1;
  for (int frame = 0; frame < 6 * 60 && title_at < 0; ++frame) {
    RunFrames(1);
    if (ActiveScene() == "Title") title_at = engine_->time().now;
  }
  ASSERT_GE(title_at, 0) << "the title never came";
  // The tiny allowance absorbs rounding in the summed frame times. The upper bound leaves three
  // frames, 0.05 seconds, so the title must come between 4.5 and 4.55 seconds.
  EXPECT_GE(title_at - started, 4.5 - 1e-9);
  EXPECT_LE(title_at - started, 4.5 + 3.0 / 60) << "activation follows as soon as the load reports 0.9";
  EXPECT_EQ(TraceOf("scene").size(), 2u) << "Boot, then Title once";
}

// ---------------------------------------------------------------------------------------------
// Title, opening, ending
// ---------------------------------------------------------------------------------------------

TEST_F(BootAndTitleTest, TheFirstGameStartPlaysTheOpeningAndEveryLaterOneGoesToTheStageSelect) {
  StartScene("Title");
  ASSERT_FALSE(TraceOf("bgm").empty());
  EXPECT_EQ(TraceOf("bgm")[0]["num"], 0);
  Tap("Canvas/Start");
  // The tap itself writes the mark, before the opening has loaded, so an opening left early still
  // counts as played.
  EXPECT_EQ(save_.LoadInt(save_keys::kOp), 0);
  ASSERT_TRUE(RunUntilScene("Opning"));

  // The opening left early: back at the title, the next start skips it.
  StartScene("Title");
  Tap("Canvas/Start");
  ASSERT_TRUE(RunUntilScene("StageSelect"));
  // Only loads started by the game's controls are listed; the test's own StartScene calls leave no
  // entry.
  EXPECT_EQ(SceneLoadsStarted(), (std::vector<std::string>{"Opning", "StageSelect"}));
}

TEST_F(BootAndTitleTest, TheSecondTitleControlLeadsToTheBonusMenu) {
  StartScene("Title");
  Tap("Canvas/Bonus");
  EXPECT_TRUE(RunUntilScene("Bonus"));
  // Visiting the bonus menu must not use up the opening, which the first game start still has to
  // play.
  EXPECT_FALSE(save_.HasKey(save_keys::kOp));
}

TEST_F(BootAndTitleTest, TheOpeningIsTappedThroughPageByPageAndSkipLeavesAtOnce) {
  StartScene("Opning");
  EXPECT_TRUE(IsOn("Canvas/Page1"));
  Tap("Canvas/Page1");
  EXPECT_TRUE(IsOn("Canvas/Page2"));
  EXPECT_FALSE(IsOn("Canvas/Page1"));
  Tap("Canvas/Page2");
  Tap("Canvas/Page3");
  EXPECT_TRUE(RunUntilScene("StageSelect"));

  StartScene("Opning");
  Tap("Canvas/Skip");
  EXPECT_TRUE(RunUntilScene("StageSelect"));
}

TEST_F(BootAndTitleTest, TheEndingMarksTheEndingReachedOnceAndNeverUndoesTheAcknowledgement) {
  StartScene("Ending");
  // The first visit stores 0 for an ending reached but not yet acknowledged. Writing 0 again on a
  // later visit would lose the 1 and make the ending look new.
  EXPECT_EQ(save_.LoadInt(save_keys::kEnding), 0);
  save_.SaveInt(save_keys::kEnding, 1);  // the stage select acknowledged it
  StartScene("Ending");
  EXPECT_EQ(save_.LoadInt(save_keys::kEnding), 1);
  Tap("Canvas/Page1");
  Tap("Canvas/Page2");
  EXPECT_TRUE(RunUntilScene("StageSelect"));
}

}  // namespace
}  // namespace pb
