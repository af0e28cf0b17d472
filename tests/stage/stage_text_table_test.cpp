// The stage's text tables as StageController builds and uses them.
#include <gtest/gtest.h>

#include "services/data_manager.h"
#include "stage/stage_controller.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

class StageTextTableTest : public EngineFixture {
 protected:
  // The stage number is set before the scene loads because it selects the stage_text_<stage>.csv
  // to read. Tests write their tables before calling this: m_texts is already filled when it
  // returns, without a frame run.
  StageController& LoadStage(int stage) {
    GameState::Of(*engine_).now_stage = stage;
    WriteContent("scenes/S.json", R"({"objects": [{"name": "GC", "tag": "GameController", "components": [{"type": "StageController"}]}]})");
    LoadScene("S");
    return *Find("GC").GetComponent<StageController>();
  }
};

// Two common rows plus two stage rows make the 4. Both 扉 rows stay in the list, at 1 and 2, and
// the lookup takes the first, so the order of the tables decides that Door beats Gate.
TEST_F(StageTextTableTest, CommonRowsComeFirstAndWinOverTheStageTable) {
  WriteContent("text/stage_text_common.csv", "# common\nはい,是,Yes\n扉,門,Door\n");
  WriteContent("text/stage_text_7.csv", "扉,大門,Gate\n鍵,鑰匙,Key\n\nshort,row\n");
  StageController& gc = LoadStage(7);
  ASSERT_EQ(gc.m_texts->size(), 4u) << "the empty line and the two-field row are no translations";
  EXPECT_EQ((*gc.m_texts)[0].j, "はい");
  EXPECT_EQ((*gc.m_texts)[3].e, "Key");
  GameState::Of(*engine_).test_language = 2;
  EXPECT_EQ(gc.TranslateText("扉"), "Door");
  EXPECT_EQ(gc.TranslateText("鍵"), "Key");
  GameState::Of(*engine_).test_language = 1;
  EXPECT_EQ(gc.TranslateText("扉"), "門");
  EXPECT_EQ(gc.TranslateText("ない"), "ない") << "no row: stays Japanese";
}

TEST_F(StageTextTableTest, JapaneseAndUnknownLanguageCodesShowTheTextUnchanged) {
  WriteContent("text/stage_text_common.csv", "扉,門,Door\n");
  StageController& gc = LoadStage(1);
  // Codes 1 and 2 select the second and third column; these lie just outside that range.
  for (int language : {-1, 0, 3}) {
    GameState::Of(*engine_).test_language = language;
    EXPECT_EQ(gc.TranslateText("扉"), "扉") << "language " << language;
  }
}

TEST_F(StageTextTableTest, MissingTablesGiveNoRows) {
  StageController& gc = LoadStage(5);
  EXPECT_TRUE(gc.m_texts->empty());
  // Without a table object, reading gives an empty list instead of failing.
  gc.csv.reset();
  EXPECT_TRUE(gc.ReadCSV().empty());
  GameState::Of(*engine_).test_language = 2;
  EXPECT_EQ(gc.TranslateText("扉"), "扉");
}

// A row that is found counts even when its column is empty; the Japanese text is the fallback for
// a missing row, not for an empty field.
TEST_F(StageTextTableTest, AnEmptyTranslationTranslatesToAnEmptyText) {
  WriteContent("text/stage_text_common.csv", "扉,,Door\n");
  StageController& gc = LoadStage(1);
  GameState::Of(*engine_).test_language = 1;
  EXPECT_EQ(gc.TranslateText("扉"), "");
}

}  // namespace
}  // namespace pb
