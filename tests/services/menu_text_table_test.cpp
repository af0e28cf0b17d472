/*
 * Checks how the menu's translation table is read and that each text without a usable translation
 * comes back unchanged.
 */
#include "services/menu_text_table.h"

#include <gtest/gtest.h>

#include "services/data_manager.h"

namespace pb {
namespace {

// A row holds Japanese, Chinese and English, and the Japanese text is the key. The written ¥n
// becomes a real line break in keys and translations alike, so callers look texts up with the line
// break in them.
TEST(MenuTextTable, ReadsRowsAsTheStageTablesAreWrittenAndFallsBackToJapanese) {
  const MenuTextTable table = MenuTextTable::FromText(
      "# a comment, with a comma\n"
      "閉じる,關閉,Close\n"
      "\"一、二\",\"一、二\",\"One, two\"\n"
      "一行目¥n二行目,第一行¥n第二行,Line one¥nline two\n"
      "短い,只有兩個\n"
      "英語なし,沒有英文,\n");
  struct Case {
    const char* japanese;
    int language;
    const char* shown;
  };
  const Case cases[] = {
      {"閉じる", kLanguageChinese, "關閉"},
      {"閉じる", kLanguageEnglish, "Close"},
      {"閉じる", kLanguageJapanese, "閉じる"},
      {"閉じる", 0, "閉じる"},
      {"一、二", kLanguageEnglish, "One, two"},
      {"一行目\n二行目", kLanguageEnglish, "Line one\nline two"},
      {"短い", kLanguageChinese, "短い"},
      {"英語なし", kLanguageEnglish, "英語なし"},
      {"英語なし", kLanguageChinese, "沒有英文"},
      {"# a comment", kLanguageEnglish, "# a comment"},
      {"表にない", kLanguageEnglish, "表にない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.japanese) + " in " + std::to_string(c.language));
    EXPECT_EQ(table.Translate(c.japanese, c.language), c.shown);
  }
  // Four of the six lines count. The row with an empty English field is one of them, as its
  // Chinese text is still usable.
  EXPECT_EQ(table.size(), 4u) << "the row of two fields is skipped";
}

}  // namespace
}  // namespace pb
