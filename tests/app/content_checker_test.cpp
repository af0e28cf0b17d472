// The content checker names the file and the place of every problem a designer can make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/content_checker.h"
#include "app/game_session.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class ContentCheckerTest : public testing::Test {
 protected:
  ContentCheckerTest() : root_(fs::temp_directory_path() / ("pb-check-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    RegisterAllComponents(registry_);
    Write("settings.json", "{}");
    std::string charset = "# printable ASCII, as the font build always includes it\n";
    for (char c = 0x20; c < 0x7F; ++c) {
      char line[16];
      std::snprintf(line, sizeof line, "U+%04X\t%c\n", c, c);
      charset += line;
    }
    Write("fonts/gen/charset.txt", charset);
    Write("prefabs/services.json", R"({"name": "Services", "children": [{"name": "Sound", "components": [
      {"type": "SoundManager", "BGM_clip": [null, null], "SE_clip": [null, null, null]}]}]})");
  }
  ~ContentCheckerTest() override { fs::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::vector<std::string> Problems() { return CheckContent(root_, registry_).problems; }

  fs::path root_;
  TypeRegistry registry_;
};

TEST_F(ContentCheckerTest, CleanContentHasNoProblems) {
  Write("scenes/Empty.json", R"({"objects": [{"name": "A"}]})");
  EXPECT_THAT(Problems(), testing::IsEmpty());
}

struct BadContent {
  const char* file;
  const char* text;
  const char* problem;  // a part of the one line reported
};

class BadContentTest : public ContentCheckerTest, public testing::WithParamInterface<BadContent> {};

TEST_P(BadContentTest, IsReportedWithItsFileAndPlace) {
  Write(GetParam().file, GetParam().text);
  EXPECT_THAT(Problems(), testing::Contains(testing::HasSubstr(GetParam().problem)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadContentTest,
    testing::Values(
        BadContent{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "scenes/S.json: object \"A\": unknown component type \"Nope\""},
        BadContent{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "ui/gone"}]}]})",
                   "scenes/S.json: picture \"ui/gone\" not found"},
        BadContent{"text/stage_text_3.csv", "扉,門,Door\n鍵,鑰匙\n", "text/stage_text_3.csv: line 2: a row needs three fields"},
        BadContent{"text/stage_text_3.csv", "扉,这扇门,Door\n", "text/stage_text_3.csv: line 1: Simplified character"},
        BadContent{"scenes/Stage3.json", R"({"objects": [{"name": "Door", "components": [{"type": "EventView", "messages": ["開かない。"]}]}]})",
                   "scenes/Stage3.json: /objects[0]/components[0]/messages[0]: no translation row for \"開かない。\""},
        BadContent{"scenes/Stage3.json", R"({"objects": []})",
                   "text/medal_text.csv: the result: no translation row for \"メダル{n}枚をゲットしました。\""},
        BadContent{"text/medal_text.csv", "メダル{n}枚をゲットしました。,我拿到了{n}枚獎牌,Got medals!\n",
                   "text/medal_text.csv: the result's English text \"Got medals!\" lacks {n}, the number of medals"},
        BadContent{"scenes/StorySelect.json",
                   R"({"objects": [{"name": "C", "components": [{"type": "StorySelectController", "card_names": ["グラニテ"]}]}]})",
                   "scenes/StorySelect.json: /StorySelectController/card_names[0]: no translation row for \"グラニテ\""},
        BadContent{"settings.json", R"({"info_url": "pages/info.html"})", "settings.json: info_url: no file pages/info.html under the content folder"},
        BadContent{"settings.json", R"({"privacy_policy_url": "/etc/passwd"})",
                   "settings.json: privacy_policy_url: \"/etc/passwd\" is neither an http(s) address nor a page"},
        BadContent{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "ActiveSE", "se": 7}]}]})",
                   "sound effect 7 is not in the sound manager's list (0 to 2)"},
        BadContent{"story/guranite_story1.csv",
                   "1,1,jump,9,,,,,,,,,,,,\n2,1,message,,,テスト,,測試,Test,,,,,,,\n",
                   "story/guranite_story1.csv: row id 1: jump to id 9, which no row has"},
        BadContent{"story/guranite_story1.csv", "1,1,message\n", "story/guranite_story1.csv: row 1"},
        BadContent{"scenes/T.json", R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": "扉"}]}]})",
                   "scenes/T.json: characters missing from the game's font: U+6249 "}));

// The checker keeps to the game's own resource rules: what a link leads to outside the content
// folder is never read (its broken text, missing glyphs and bad rows go unreported), and the link
// itself is reported.
TEST_F(ContentCheckerTest, LinksLeavingTheContentFolderAreReportedAndNotRead) {
  const fs::path outside = root_.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.csv") << "扉,门\n";
  std::ofstream(outside / "Secret.json") << R"({"objects": [{"name": "秘密", "components": [{"type": "Nope"}]}]})";
  Write("scenes/Empty.json", R"({"objects": [{"name": "A"}]})");
  fs::create_directories(root_ / "text");
  fs::create_symlink(outside / "secret.csv", root_ / "text" / "stage_text_3.csv");
  fs::create_symlink(outside / "Secret.json", root_ / "scenes" / "Secret.json");
  fs::create_directory_symlink(outside, root_ / "story");

  const auto problems = Problems();
  fs::remove_all(outside);
  for (const char* link : {"text/stage_text_3.csv", "scenes/Secret.json", "story"}) {
    EXPECT_THAT(problems, testing::Contains(testing::HasSubstr(std::string(link) + ": a link that leads outside")));
  }
  for (const auto& problem : problems) {
    EXPECT_THAT(problem, testing::HasSubstr("a link that leads outside")) << "something outside was read";
  }
}

}  // namespace
}  // namespace pb
