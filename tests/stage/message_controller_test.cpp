// The message box: keywords, translation, portraits and the voice blip chosen by the speaker.
#include <gtest/gtest.h>

#include "platform/engine/image.h"
#include "services/data_manager.h"
#include "services/speaker_table.h"
#include "stage/message_controller.h"
#include "stage/stage_scene_fixture.h"
#include "support/test_name.h"

namespace pb {
namespace {

// The shown text matters only for the bird, whose voice differs when it sleeps. An expected se of
// 0 means that no rule matched.
struct VoiceCase {
  const char* chara;
  const char* shown_text;
  int se;
};

class VoiceOfAPortraitName : public ::testing::TestWithParam<VoiceCase> {};

// The game's own speaker table, content/text/speakers.json.
const SpeakerTable& GameSpeakers() {
  // Static, so the content is opened once for all cases and stays alive as long as the returned
  // table is in use.
  static const Resources resources(PB_SOURCE_DIR "/content");
  return SpeakerTable::Of(resources);
}

TEST_P(VoiceOfAPortraitName, FollowsTheFirstMatchingRule) {
  EXPECT_EQ(MessageController::VoiceOf(GameSpeakers(), GetParam().chara, GetParam().shown_text), GetParam().se)
      << "portrait " << GetParam().chara << ", text " << GetParam().shown_text;
}

// Names that fit two rules pin down the order of the table. The generated test name includes the
// number because "tori" appears twice, with 27 and 24, and test names have to be unique.
INSTANTIATE_TEST_SUITE_P(
    SpeakerTable, VoiceOfAPortraitName,
    ::testing::Values(VoiceCase{"sibu_woman", "", 56},        // exact name before "sibu_"
                      VoiceCase{"sibu_woman_smile", "", 22},  // a longer name is only "sibu_"
                      VoiceCase{"sibu_normal", "", 22}, VoiceCase{"Galette_smile", "", 30},
                      VoiceCase{"Child_Galette", "", 30},     // Galette is tested before Child
                      VoiceCase{"Canele", "", 31}, VoiceCase{"Velavecca", "", 46}, VoiceCase{"Volovan", "", 47},
                      VoiceCase{"Child", "", 48}, VoiceCase{"Oran", "", 49}, VoiceCase{"Gimouve", "", 50},
                      VoiceCase{"Blancmanger", "", 51}, VoiceCase{"Kouglof", "", 52}, VoiceCase{"Moelleux", "", 53},
                      VoiceCase{"Shuz", "", 54}, VoiceCase{"a_syuzet", "", 54}, VoiceCase{"Shall", "", 55},
                      VoiceCase{"Dresse", "", 56}, VoiceCase{"Souffle", "", 57}, VoiceCase{"puldoro", "", 58},
                      VoiceCase{"pulton", "", 59}, VoiceCase{"Jal", "", 60}, VoiceCase{"Drange", "", 61},
                      VoiceCase{"tori", "ZZZ...", 27}, VoiceCase{"tori_2", "……ウトウト", 27},
                      VoiceCase{"tori", "chirp", 24}, VoiceCase{"Guranite", "", 23},
                      VoiceCase{"Guranite_tori", "", 24},     // the bird is tested before Guranite
                      VoiceCase{"galette", "", 0},            // case-sensitive
                      VoiceCase{"nobody", "", 0}),
    [](const auto& info) { return TestName(info.param.chara) + "Plays" + std::to_string(info.param.se); });

// The split is at the first underscore and the folder is in lower case: "Galette_sad_2" gives
// "galette" and "sad_2". A name without an underscore gets no folder.
TEST(PortraitSpriteName, PutsTheCharacterFolderBeforeTheExpression) {
  EXPECT_EQ(MessageController::PortraitSpriteName("sibu_normal"), "portraits/sibu/normal");
  EXPECT_EQ(MessageController::PortraitSpriteName("Galette_sad_2"), "portraits/galette/sad_2");
  EXPECT_EQ(MessageController::PortraitSpriteName("tori"), "portraits/tori");
}

class MessageControllerTest : public StageSceneFixture {
 protected:
  // Files are written before the stage is loaded. Only sibu's normal portrait exists, so any other
  // speaker is one without a picture; the single text row holds Japanese, Chinese and English in
  // that order.
  void SetUp() override {
    WriteContent("sprites/portraits/sibu/normal.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>");
    WriteContent("text/stage_text_common.csv", "扉だ。,是門。,A door.\n");
    LoadStage();
    RunFrames(1);
  }
  Image& Icon() { return *Find("Box/Icon").GetComponent<Image>(); }
};

TEST_F(MessageControllerTest, IsReadyOnceTheSceneHasStarted) {
  EXPECT_TRUE(Box().IsInit());
}

TEST_F(MessageControllerTest, AnEmptySpeakerShowsTheHeroAndPlaysHisVoiceATenthOfASecondLater) {
  Box().SetMessage("扉だ。", "");
  EXPECT_TRUE(IsBoxOpen());
  EXPECT_EQ(BoxText(), "扉だ。");
  EXPECT_EQ(Icon().sprite.name, "portraits/sibu/normal");
  EXPECT_EQ(TraceOf("message").back()["chara"], "sibu_normal");
  EXPECT_TRUE(SeNumbers().empty()) << "the blip waits 0.1 s";
  RunSeconds(0.1);
  // One more frame makes sure the 0.1 s wait is really over, whatever way the time was divided
  // into frames.
  RunFrames(1);
  EXPECT_EQ(SeNumbers(), std::vector<int>{22});
}

TEST_F(MessageControllerTest, APortraitWithoutAPictureLeavesTheImageEmptyButStillSpeaks) {
  // A leftover picture is put in first; otherwise an empty image would not prove that SetMessage
  // cleared it.
  Icon().sprite = SpriteRef{"old"};
  Box().SetMessage("扉だ。", "Galette_angry");
  EXPECT_TRUE(Icon().sprite.IsEmpty());
  RunSeconds(0.2);
  EXPECT_EQ(SeNumbers(), std::vector<int>{30});
}

TEST_F(MessageControllerTest, TranslatesTheTextAndKeepsJapaneseWithoutARow) {
  // The language is changed after the stage has loaded, so the translation has to be chosen for
  // each message and not once at the start.
  GameState::Of(*engine_).test_language = kLanguageEnglish;
  Box().SetMessage("扉だ。", "");
  EXPECT_EQ(BoxText(), "A door.");
  EXPECT_EQ(MessageTexts().back(), "A door.") << "the trace shows the text as shown";
  Box().SetMessage("鍵だ。", "");
  EXPECT_EQ(BoxText(), "鍵だ。");
}

// The second message replaces the text before the first blip sounds, so both blips see "chirp" and
// give 24. Choosing the voice at the call would give 27 for the first. The second call does not
// cancel the first blip either, hence two entries.
TEST_F(MessageControllerTest, TheBirdsVoiceDependsOnTheTextShownWhenItPlays) {
  Box().SetMessage("ZZZ", "tori");
  Box().SetMessage("chirp", "tori");  // within the 0.1 s of the first
  RunSeconds(0.2);
  EXPECT_EQ(SeNumbers(), (std::vector<int>{24, 24}));
}

// The panel that must appear, and the path and content of the text on it.
struct KeywordCase {
  const char* keyword;
  const char* panel;
  const char* text_path;
  const char* text;
};

class MessageKeywords : public MessageControllerTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(MessageKeywords, EndTheStageWithoutOpeningTheBoxOrSpeaking) {
  const KeywordCase& c = GetParam();
  Box().SetMessage(c.keyword, "sibu_normal");
  EXPECT_FALSE(IsBoxOpen());
  EXPECT_TRUE(Find(c.panel).is_active_self());
  EXPECT_EQ(Find(c.text_path).GetComponent<Text>()->text, c.text);
  EXPECT_TRUE(MessageTexts().empty());
  RunSeconds(0.2);
  // The list need not be empty, because clearing or losing the stage plays a sound of its own.
  // Only the hero's voice, 22, is ruled out.
  for (int se : SeNumbers()) EXPECT_NE(se, 22) << "no voice for a keyword";
}

// A keyword is not shown as text, so a box that is already open keeps both its state and its line.
TEST_P(MessageKeywords, LeaveAnOpenBoxAsItWas) {
  Box().SetMessage("扉だ。", "");
  Box().SetMessage(GetParam().keyword, "");
  EXPECT_TRUE(IsBoxOpen());
  EXPECT_EQ(BoxText(), "扉だ。");
}

INSTANTIATE_TEST_SUITE_P(ClearAndGameOver, MessageKeywords,
                         ::testing::Values(KeywordCase{"Clear", "Clear", "Clear/Text", "クリア！"},
                                           KeywordCase{"GameOver", "GameOver", "GameOver/Text", "おわり"}),
    [](const auto& info) { return TestName(info.param.keyword); });

}  // namespace
}  // namespace pb
