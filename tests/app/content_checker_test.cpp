// The content checker names the file and the place of every problem a designer can make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/content_checker.h"
#include "app/game_session.h"
#include "support/test_name.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// Builds a small, problem-free content folder on disk, lets each test add or replace files in it,
// and compares the checker's list of problems with what that test expects. The constructor writes
// the base content, Write changes it, and Problems runs the checker over the result, so every
// Write has to come before Problems. The parameterised cases each spoil one file and look for one
// message. The last test plants links to a folder outside the content and expects reports about
// the links alone. The folder lives as long as one test.
class ContentCheckerTest : public testing::Test {
 protected:
  // The process id keeps test programs running at the same time out of each other's folders. Tests
  // within one process share the path, one after another.
  ContentCheckerTest() : root_(fs::temp_directory_path() / ("pb-check-" + std::to_string(::getpid()))) {
    // A run that was stopped before its destructor can leave a folder under the same process id.
    // Its files would add problems to this test.
    fs::remove_all(root_);
    RegisterAllComponents(registry_);
    Write("settings.json", "{}");
    Write("text/speakers.json", R"({"default_portrait": "", "message_voices": [], "story_speakers": []})");
    // The checker compares texts with this list of characters, so anything beyond ASCII counts as
    // missing from the font unless a test adds it.
    std::string charset = "# printable ASCII, as the font build always includes it\n";
    // Covers 0x20 to 0x7E, 95 characters. The loop stops at 0x7F, the largest value a signed char
    // holds, so c never overflows.
    for (char c = 0x20; c < 0x7F; ++c) {
      char line[16];
      // For 'A' this gives "U+0041", a tab, "A" and a newline: nine characters and the terminator,
      // well within the 16 bytes.
      std::snprintf(line, sizeof line, "U+%04X\t%c\n", c, c);
      charset += line;
    }
    Write("fonts/gen/charset.txt", charset);
    // The lengths of these lists set the limits that the cases expect: two music entries allow 0
    // to 1, three sound effects allow 0 to 2. Null entries still count. Changing a length means
    // changing the expected messages below.
    Write("prefabs/services.json", R"({"name": "Services", "children": [{"name": "Sound", "components": [
      {"type": "SoundManager", "BGM_clip": [null, null], "SE_clip": [null, null, null]}]}]})");
  }
  ~ContentCheckerTest() override { fs::remove_all(root_); }
  // The path is relative to the content folder; an absolute one would replace root_ altogether.
  // Writing to an existing file replaces its whole text, which is how a case swaps the
  // constructor's settings or speaker table for its own.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the checker reads it.
    std::ofstream(root_ / path) << text;
  }
  std::vector<std::string> Problems() { return CheckContent(root_, registry_).problems; }

  fs::path root_;
  TypeRegistry registry_;
};

// Guards the other tests: if the constructor's own files caused a problem, the link test below
// would fail for a reason unrelated to links.
TEST_F(ContentCheckerTest, CleanContentHasNoProblems) {
  Write("scenes/Empty.json", R"({"objects": [{"name": "A"}]})");
  EXPECT_THAT(Problems(), testing::IsEmpty());
}

// One case: a single file laid over the base content, and the message it must bring up.
struct BadContent {
  // Turned into the test's name, so it must differ between cases: gtest refuses a suite with
  // duplicate names.
  const char* what;
  const char* file;
  const char* text;
  // The message may name a file other than the one written: an empty scenes/Stage3.json brings up
  // the row missing from text/medal_text.csv.
  const char* problem;  // a part of the one line reported
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, beside the one from ContentCheckerTest.
class BadContentTest : public ContentCheckerTest, public testing::WithParamInterface<BadContent> {};

TEST_P(BadContentTest, IsReportedWithItsFileAndPlace) {
  Write(GetParam().file, GetParam().text);
  // One matching problem is enough and others may stand beside it, since a case with Japanese text
  // can also lack glyphs in the ASCII-only charset.
  EXPECT_THAT(Problems(), testing::Contains(testing::HasSubstr(GetParam().problem)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadContentTest,
    testing::Values(
        BadContent{"unknown component", "scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "scenes/S.json: object \"A\": unknown component type \"Nope\""},
        BadContent{"missing picture", "scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "ui/gone"}]}]})",
                   "scenes/S.json: picture \"ui/gone\" not found"},
        BadContent{"name outside a field's names", "scenes/S.json",
                   R"({"objects": [{"name": "A", "components": [{"type": "Text", "align": "centre"}]}]})",
                   R"(scenes/S.json: object "A": Text.align: expected one of "left", "center" or "right", got "centre")"},
        BadContent{"short table row", "text/stage_text_3.csv", "扉,門,Door\n鍵,鑰匙\n", "text/stage_text_3.csv: line 2: a row needs three fields"},
        BadContent{"simplified Chinese", "text/stage_text_3.csv", "扉,这扇门,Door\n", "text/stage_text_3.csv: line 1: Simplified character"},
        BadContent{"untranslated stage text", "scenes/Stage3.json",
                   R"({"objects": [{"name": "Door", "components": [{"type": "EventView", "messages": ["開かない。"]}]}]})",
                   "scenes/Stage3.json: /objects[0]/components[0]/messages[0]: no translation row for \"開かない。\""},
        BadContent{"medal result without its row", "scenes/Stage3.json", R"({"objects": []})",
                   "text/medal_text.csv: the result: no translation row for \"メダル{n}枚をゲットしました。\""},
        BadContent{"medal result without its number", "text/medal_text.csv", "メダル{n}枚をゲットしました。,我拿到了{n}枚獎牌,Got medals!\n",
                   "text/medal_text.csv: the result's English text \"Got medals!\" lacks {n}, the number of medals"},
        BadContent{"untranslated story select text", "scenes/StorySelect.json",
                   R"({"objects": [{"name": "C", "components": [{"type": "StorySelectController", "card_names": ["グラニテ"]}]}]})",
                   "scenes/StorySelect.json: /StorySelectController/card_names[0]: no translation row for \"グラニテ\""},
        BadContent{"untranslated purchase dialog", "scenes/StorySelect.json",
                   R"({"objects": [{"name": "C", "components": [{"type": "StorySelectController", "purchase_texts": {"bought": "買った"}}]}]})",
                   "scenes/StorySelect.json: /StorySelectController/purchase_texts/bought: no translation row for \"買った\""},
        BadContent{"missing page", "settings.json", R"({"info_url": "pages/info.html"})", "settings.json: info_url: no file pages/info.html under the content folder"},
        BadContent{"page outside the content", "settings.json", R"({"privacy_policy_url": "/etc/passwd"})",
                   "settings.json: privacy_policy_url: \"/etc/passwd\" is neither an http(s) address nor a page"},
        BadContent{"misspelt setting", "settings.json", R"({"info_ur": "pages/info.html"})", "settings.json: unknown field \"info_ur\""},
        BadContent{"misspelt ad simulation setting", "settings.json", R"({"ad_simulation": {"fill_rat": 0.5}})",
                   "settings.json: ad_simulation: unknown field \"fill_rat\""},
        BadContent{"setting of the wrong type", "settings.json", R"({"ads": {"sdk_key": 3}})", "settings.json: ads: sdk_key: expected a string"},
        BadContent{"boot scene that is not there", "settings.json", R"({"boot_scene": "Nowhere"})",
                   "settings.json: boot_scene: no scene \"Nowhere\" under scenes/"},
        BadContent{"sound effect beyond the list", "scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "ActiveSE", "se": 7}]}]})",
                   "scenes/S.json: object \"A\": ActiveSE.se: sound effect 7 is not in the sound manager's list (0 to 2)"},
        BadContent{"sound effect in a list beyond the list", "scenes/S.json",
                   R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "EventView", "ses": [1, 3]}]}]}]})",
                   "scenes/S.json: object \"A/B\": EventView.ses[1]: sound effect 3 is not in the sound manager's list"},
        BadContent{"music beyond the list, set in a prefab's override", "scenes/S.json",
                   R"({"objects": [{"prefab": "services", "with": {"Sound": {"ActiveBgm": {"bgm": 2}}}}]})",
                   "scenes/S.json: object \"services/Sound\": ActiveBgm.bgm: music 2 is not in the sound manager's list (0 to 1)"},
        BadContent{"button's sound effect beyond the list", "scenes/S.json",
                   R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "SoundManager"},
                       {"type": "Button", "on_click": [{"target": "#a", "call": "SoundManager.PlaySE", "arg": 5}]}]}]})",
                   "scenes/S.json: object \"A\": Button.on_click[0].arg: sound effect 5 is not in the sound manager's list"},
        BadContent{"button's scene that is not there", "scenes/S.json",
                   R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "SceneLink"},
                       {"type": "Button", "on_click": [{"target": "#a", "call": "SceneLink.Load", "arg": "Nowhere"}]}]}]})",
                   "scenes/S.json: object \"A\": Button.on_click[0].arg: no scene \"Nowhere\" under scenes/"},
        BadContent{"speaker without a portrait", "scenes/S.json",
                   R"({"objects": [{"name": "A", "components": [{"type": "StartMessage", "chara": "Nobody_smile"}]}]})",
                   "scenes/S.json: object \"A\": StartMessage.chara: no portrait \"portraits/nobody/smile\" for speaker \"Nobody_smile\""},
        BadContent{"story speaker not in the table", "story/guranite_story1.csv", "1,1,message,,誰か,テスト,,測試,Test,,,,,,,\n",
                   "story/guranite_story1.csv: row id 1: speaker \"誰か\" is not in the speaker table"},
        BadContent{"speaker table with a misspelt key", "text/speakers.json", R"({"default_portrait": "", "story_speaker": []})",
                   "text/speakers.json: unknown field \"story_speaker\""},
        BadContent{"story speaker without a portrait", "text/speakers.json",
                   R"({"story_speakers": [{"name": "グラニテ", "folder": "guranite/", "voice": 1}]})",
                   "text/speakers.json: story_speakers[0]: no portrait \"portraits/guranite/1\" for speaker \"グラニテ\""},
        BadContent{"story speaker's voice beyond the list", "text/speakers.json",
                   R"({"story_speakers": [{"name": "item", "folder": "item/", "voice": 23}]})",
                   "text/speakers.json: story_speakers[0].voice: sound effect 23 is not in the sound manager's list"},
        BadContent{"portrait voice rule with both tests", "text/speakers.json",
                   R"({"message_voices": [{"equals": "a", "contains": "b", "voice": 1}]})",
                   "text/speakers.json: message_voices: [0]: give one of \"equals\" and \"contains\""},
        BadContent{"jump to nowhere", "story/guranite_story1.csv",
                   "1,1,jump,9,,,,,,,,,,,,\n2,1,message,,,テスト,,測試,Test,,,,,,,\n",
                   "story/guranite_story1.csv: row id 1: jump to id 9, which no row has"},
        BadContent{"short story row", "story/guranite_story1.csv", "1,1,message\n", "story/guranite_story1.csv: row 1"},
        BadContent{"character missing from the font", "scenes/T.json", R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": "扉"}]}]})",
                   "scenes/T.json: characters missing from the game's font: U+6249 "}),
    [](const testing::TestParamInfo<BadContent>& info) { return TestName(info.param.what); });

// The checker keeps to the game's own resource rules: what a link leads to outside the content
// folder is never read (its broken text, missing glyphs and bad rows go unreported), and the link
// itself is reported.
TEST_F(ContentCheckerTest, LinksLeavingTheContentFolderAreReportedAndNotRead) {
  // Appending to the string makes a sibling of the content folder; joining with a slash would put
  // it inside.
  const fs::path outside = root_.string() + "-outside";
  fs::create_directories(outside);
  // Breaks two rules at once, with a Simplified character and two fields instead of three, so
  // reading it would show in the problems.
  std::ofstream(outside / "secret.csv") << "扉,门\n";
  std::ofstream(outside / "Secret.json") << R"({"objects": [{"name": "秘密", "components": [{"type": "Nope"}]}]})";
  // Also creates the scenes folder, which must exist before a link can be placed in it.
  Write("scenes/Empty.json", R"({"objects": [{"name": "A"}]})");
  fs::create_directories(root_ / "text");
  fs::create_symlink(outside / "secret.csv", root_ / "text" / "stage_text_3.csv");
  fs::create_symlink(outside / "Secret.json", root_ / "scenes" / "Secret.json");
  // Here the whole folder is the link, so the report is expected to name "story" itself.
  fs::create_directory_symlink(outside, root_ / "story");

  // The checker has to run while the link targets still exist.
  const auto problems = Problems();
  // The fixture's destructor removes only root_, so this folder is removed here, before the
  // expectations.
  fs::remove_all(outside);
  for (const char* link : {"text/stage_text_3.csv", "scenes/Secret.json", "story"}) {
    EXPECT_THAT(problems, testing::Contains(testing::HasSubstr(std::string(link) + ": a link that leads outside")));
  }
  // Anything read through a link would add a problem without this phrase, such as the unknown
  // component "Nope".
  for (const auto& problem : problems) {
    EXPECT_THAT(problem, testing::HasSubstr("a link that leads outside")) << "something outside was read";
  }
}

}  // namespace
}  // namespace pb
