/*
 * Plays through the story selection screen by tapping its controls, then checks what the player
 * sees, what is saved and what the trace recorded. A test first prepares the save and the game
 * state, then `Start` loads the scene, which draws the character list or, after an episode, that
 * character's episode list. Tapping a character leads to the episodes, and tapping an episode
 * either opens the story or asks about a purchase in the shared dialog. Money and progress live in
 * the save, while the character and episode pass between scenes through `GameState`. Both
 * therefore have to be set before the load.
 */
#include "story/story_select_controller.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

// One dialog serves the purchase question, the receipt and the notice of too few medals. The same
// Ok button thus buys in the first case and closes in the others, and tests tell them apart by
// message and label.
constexpr const char* kOk = "Services/Dialog/Panel/Ok";
constexpr const char* kCancel = "Services/Dialog/Panel/Cancel";

// `StagesUpTo(4)` gives 1, 2, 3, 4, and 0 gives an empty list. `last` must not be negative,
// because the cast would turn it into a huge size.
std::vector<int> StagesUpTo(int last) {
  std::vector<int> stages(static_cast<size_t>(last));
  std::iota(stages.begin(), stages.end(), 1);
  return stages;
}

// The real "StorySelect" scene with the real services and free-medal panel; "Story" and "Title"
// are empty stand-ins.
class StorySelectTest : public EngineFixture {
 protected:
  StorySelectTest() {
    CopyRealContent("prefabs/services.json");
    CopyRealContent("prefabs/free_medal_panel.json");
    CopyRealContent("scenes/StorySelect.json");
    CopyRealContent("sprites/story/episodes");
    CopyRealContent("text/story_select_text.csv");
    WriteContent("scenes/Story.json", R"({"objects": []})");
    WriteContent("scenes/Title.json", R"({"objects": []})");
  }

  // Writes the save before the scene loads, so that the first drawing already uses these values.
  // Bought episodes are not touched here: a test that needs some saves "purchase_story_N" before
  // calling this.
  void Start(int coins, int cleared_stages) {
    save_.SaveInt("coin", coins);
    save_.SaveIntArray("clear_stage", StagesUpTo(cleared_stages));
    LoadScene("StorySelect");
    RunFrames(1);
  }

  StorySelectController& menu() { return *Find("Canvas/Controller").GetComponent<StorySelectController>(); }
  bool IsOn(const std::string& path) { return Find(path).IsActiveInHierarchy(); }
  std::string TextAt(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
  // Also serves as the prefix for the parts of a slot, such as "/Price" and "/Title".
  std::string Episode(int e) { return "Canvas/EpisodeList/Episodes/Episode" + std::to_string(e); }
  bool IsPressable(const std::string& path) { return Find(path).GetComponent<Button>()->interactable; }
  bool HasPrice(int e) { return IsOn(Episode(e) + "/Price"); }
  std::string Price(int e) { return TextAt(Episode(e) + "/Price/Value"); }
  // An empty result means that the dialog is closed. The panel is checked first, so a message left
  // over from an earlier dialog does not count.
  std::string Dialog() { return IsOn("Services/Dialog/Panel") ? TextAt("Services/Dialog/Panel/Message") : ""; }
  // Sound effect numbers in the order they were played since the engine was made. Comparing the
  // whole list also catches a sound that is missing or extra.
  std::vector<int> Ses() const {
    std::vector<int> nums;
    for (const auto& line : TraceOf("se")) nums.push_back(line["num"].get<int>());
    return nums;
  }
  // A missing key reads as -1, so it cannot be mistaken for a saved 0.
  int Saved(const std::string& key) { return save_.LoadInt(key).value_or(-1); }
  // Looks for the "start" entry of a scene load, so entries with other actions for the same scene
  // do not count.
  bool HasStarted(const std::string& scene) {
    for (const auto& line : TraceOf("scene_load"))
      if (line["name"] == scene && line["action"] == "start") return true;
    return false;
  }
};

// ---- purchases ----

TEST_F(StorySelectTest, BuyingTheFirstEpisodeWithEnoughMedalsSavesAndRedrawsTheList) {
  // 24 cleared stages are just enough to put episodes on sale; a later test shows that 23 are not.
  Start(1000, 24);
  Tap("Canvas/CharaList/Charas/Slot1");
  EXPECT_EQ(Price(1), "25");
  EXPECT_TRUE(IsPressable(Episode(1)));
  // Episodes are sold in order, so the second stays locked until the first is bought.
  EXPECT_FALSE(IsPressable(Episode(2)));

  Tap(Episode(1));
  EXPECT_EQ(Dialog(), "ストーリーを購入しますか？");
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Ok/Label"), "購入する");
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Cancel/Label"), "キャンセル");
  Tap(kOk);
  // 1000 medals less the price of 25.
  EXPECT_EQ(Saved("coin"), 975);
  // The key holds how many of the character's episodes are bought, not a yes or no: a 2 means that
  // episodes 1 and 2 are open.
  EXPECT_EQ(Saved("purchase_story_1"), 1);
  EXPECT_EQ(analytics_.events, std::vector<std::string>{"StoryPurchase_guranite_1"});
  ASSERT_EQ(TraceOf("purchase").size(), 1u);
  EXPECT_EQ(TraceOf("purchase")[0]["chara"], 1);
  EXPECT_EQ(TraceOf("purchase")[0]["episode"], 1);
  EXPECT_EQ(TraceOf("purchase")[0]["price"], 25);
  EXPECT_EQ(Ses(), std::vector<int>{18});
  EXPECT_EQ(Dialog(), "ストーリーを購入しました。");
  EXPECT_FALSE(IsOn(kCancel));
  // Both views have their own medal display, and both must follow the purchase, including the one
  // in the view that is hidden at this moment.
  EXPECT_EQ(TextAt("Canvas/Coins/Value"), "975");
  EXPECT_EQ(TextAt("Canvas/EpisodeList/Coins/Value"), "975");
  EXPECT_FALSE(HasPrice(1));
  EXPECT_TRUE(IsPressable(Episode(1)));
  // The purchase moves the sale on by one: episode 1 loses its price, episode 2 now costs 50, and
  // episode 3 stays locked.
  EXPECT_EQ(Price(2), "50");
  EXPECT_TRUE(IsPressable(Episode(2)));
  EXPECT_FALSE(IsPressable(Episode(3)));

  // This Ok only closes the receipt, with sound 28. Buying does not open the story; that takes
  // another tap on the episode.
  Tap(kOk);
  EXPECT_EQ(Ses(), (std::vector<int>{18, 28}));
  EXPECT_FALSE(HasStarted("Story"));
}

TEST_F(StorySelectTest, TooFewMedalsBringsTheNoticeAndSavesNothing) {
  // 10 medals against a price of 25. The episode can still be pressed and the question still
  // appears, as the shortage only shows after Ok.
  Start(10, 24);
  Tap("Canvas/CharaList/Charas/Slot1");
  Tap(Episode(1));
  Tap(kOk);
  EXPECT_EQ(Ses(), std::vector<int>{26});
  EXPECT_EQ(Dialog(), "コインが足りません。");
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Ok/Label"), "閉じる");
  EXPECT_FALSE(IsOn(kCancel));
  EXPECT_EQ(Saved("coin"), 10);
  EXPECT_FALSE(save_.HasKey("purchase_story_1"));
  EXPECT_TRUE(TraceOf("purchase").empty());
  Tap(kOk);
  EXPECT_EQ(Ses(), (std::vector<int>{26, 28}));
  EXPECT_EQ(Dialog(), "");
}

TEST_F(StorySelectTest, CancellingTheQuestionOnlyPlaysSe6) {
  Start(1000, 24);
  Tap("Canvas/CharaList/Charas/Slot1");
  Tap(Episode(1));
  Tap(kCancel);
  EXPECT_EQ(Ses(), std::vector<int>{6});
  EXPECT_EQ(Dialog(), "");
  EXPECT_EQ(Saved("coin"), 1000);
  EXPECT_FALSE(save_.HasKey("purchase_story_1"));
}

TEST_F(StorySelectTest, ABoughtEpisodeOpensTheStoryWithItsCharacterAndNumber) {
  // Two episodes bought means that the third is next on sale. Its price of 100 shows and it can be
  // pressed even with no medals, because the balance plays no part in drawing the list.
  save_.SaveInt("purchase_story_2", 2);
  Start(0, 24);
  Tap("Canvas/CharaList/Charas/Slot2");
  EXPECT_TRUE(IsPressable(Episode(3)));
  EXPECT_EQ(Price(3), "100");
  Tap(Episode(2));
  // The Story scene learns from these two values which script to play, so they must be set when
  // the episode opens.
  EXPECT_EQ(GameState::Of(*engine_).story_select_chara, 2);
  EXPECT_EQ(GameState::Of(*engine_).now_story, 2);
  EXPECT_EQ(Dialog(), "");
  EXPECT_TRUE(HasStarted("Story"));
}

TEST_F(StorySelectTest, With23StagesClearedNoEpisodeShowsAPriceOrCanBePressedEvenWhenBought) {
  // Episodes 1 and 2 are bought, yet the stage condition outranks the purchase and keeps them
  // closed.
  save_.SaveInt("purchase_story_1", 2);
  Start(1000, 23);
  Tap("Canvas/CharaList/Charas/Slot1");
  for (int e = 1; e <= 3; ++e) {  // each character has three episodes
    SCOPED_TRACE(e);
    EXPECT_TRUE(IsOn(Episode(e)));
    EXPECT_FALSE(HasPrice(e));
    EXPECT_FALSE(IsPressable(Episode(e)));
  }
}

TEST_F(StorySelectTest, ComingBackFromAnEpisodeOpensThatCharactersListAndClearsTheHandOver) {
  // Stands for the return from a story of character 5. The value has to be there before the load,
  // because it decides which view opens first.
  GameState::Of(*engine_).story_select_chara = 5;
  Start(100, 24);
  EXPECT_TRUE(IsOn("Canvas/EpisodeList"));
  EXPECT_FALSE(IsOn("Canvas/CharaList"));
  EXPECT_EQ(menu().gallery_num, 5);
  EXPECT_EQ(menu().key, "purchase_story_5");
  // The value is used once and reset to -1, so the next visit does not jump into this character's
  // list again.
  EXPECT_EQ(GameState::Of(*engine_).story_select_chara, -1);
  EXPECT_EQ(Find("Canvas/EpisodeList/Banner").GetComponent<Image>()->sprite.name, "story/banners/san_ja");
  EXPECT_EQ(Find(Episode(2)).GetComponent<Image>()->sprite.name, "story/episodes/san_2");
  EXPECT_TRUE(IsOn(Episode(3)));
  EXPECT_FALSE(IsOn(Episode(4)));
  ASSERT_EQ(TraceOf("bgm").size(), 1u);
  EXPECT_EQ(TraceOf("bgm")[0]["num"], 0);
}

TEST_F(StorySelectTest, ThePressOfAnEpisodeBeyondTheCountDoesNothing) {
  Start(1000, 24);
  Tap("Canvas/CharaList/Charas/Slot4");  // 3 episodes
  // Called directly, since no visible slot leads to these numbers. With three episodes, 4 is the
  // first past the end and 0 the last before the start.
  menu().PurchaseStory(4);
  menu().PurchaseStory(0);
  EXPECT_EQ(Dialog(), "");
  EXPECT_FALSE(HasStarted("Story"));
}

struct BannerCase {
  int setting;
  const char* banner;
};

TEST_F(StorySelectTest, TheBannerFollowsTheLanguageSetting) {
  // The setting 0 is none of the three languages and falls back to the Japanese banner.
  const BannerCase cases[] = {{kLanguageJapanese, "story/banners/dresse_ja"}, {0, "story/banners/dresse_ja"},
                              {kLanguageChinese, "story/banners/dresse_zh"}, {kLanguageEnglish, "story/banners/dresse_en"}};
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.setting);
    // Each case gets a new engine, and the language is set before `Start`, so the scene is drawn
    // in that language from the beginning.
    MakeEngine();
    GameState::Of(*engine_).test_language = c.setting;
    Start(0, 24);
    Tap("Canvas/CharaList/Charas/Slot3");
    EXPECT_EQ(Find("Canvas/EpisodeList/Banner").GetComponent<Image>()->sprite.name, c.banner);
  }
}

// The words come from the screen's text table; Japanese is the text as authored.
TEST_F(StorySelectTest, NamesTitlesTheBannerCaptionAndThePurchaseDialogsFollowTheLanguage) {
  struct Case {
    int setting;
    const char *name, *caption, *title, *question, *buy, *cancel, *short_of_medals, *close;
  };
  const Case cases[] = {
      {kLanguageJapanese, "ドレッセ", "ドレッセのストーリー", "名前のない注文", "ストーリーを購入しますか？", "購入する", "キャンセル",
       "コインが足りません。", "閉じる"},
      {kLanguageChinese, "德蕾瑟", "德蕾瑟的故事", "沒有署名的訂單", "要購買這個故事嗎？", "購買", "取消", "獎牌不夠。", "關閉"},
      {kLanguageEnglish, "Dresse", "Dresse's Stories", "The Unsigned Order", "Buy this story?", "Buy", "Cancel",
       "You don't have enough medals.", "Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    MakeEngine();
    GameState::Of(*engine_).test_language = c.setting;
    // With 10 medals, below the price of 25, a single pass shows both dialogs: first the question,
    // then the notice after Ok.
    Start(10, 24);
    EXPECT_EQ(TextAt("Canvas/CharaList/Charas/Slot3/Label"), c.name);
    Tap("Canvas/CharaList/Charas/Slot3");
    EXPECT_EQ(TextAt("Canvas/EpisodeList/Banner/Caption"), c.caption);
    EXPECT_EQ(TextAt(Episode(1) + "/Title"), c.title);
    Tap(Episode(1));
    EXPECT_EQ(Dialog(), c.question);
    EXPECT_EQ(TextAt("Services/Dialog/Panel/Ok/Label"), c.buy);
    EXPECT_EQ(TextAt("Services/Dialog/Panel/Cancel/Label"), c.cancel);
    Tap(kOk);
    EXPECT_EQ(Dialog(), c.short_of_medals);
    EXPECT_EQ(TextAt("Services/Dialog/Panel/Ok/Label"), c.close);
  }
}

// ---- the two views ----

TEST_F(StorySelectTest, PagesTurnWithinTheExistingPagesOnly) {
  Start(0, 24);
  // Six characters at four slots a page make two pages. The label counts from 1, while
  // `now_stage_list` counts from 0.
  EXPECT_EQ(TextAt("Canvas/CharaList/Page"), "1/2");
  // On the first page this control must leave the page alone, just as Next does on the last page
  // below.
  Tap("Canvas/CharaList/Prev");
  EXPECT_EQ(menu().now_stage_list, 0);
  Tap("Canvas/CharaList/Next");
  EXPECT_EQ(TextAt("Canvas/CharaList/Page"), "2/2");
  EXPECT_TRUE(IsOn("Canvas/CharaList/Charas/Slot2"));
  EXPECT_FALSE(IsOn("Canvas/CharaList/Charas/Slot3"));
  EXPECT_FALSE(IsOn("Canvas/CharaList/Charas/Slot4"));
  EXPECT_EQ(Find("Canvas/CharaList/Charas/Slot2").GetComponent<Image>()->sprite.name, "story/cards/oran");
  Tap("Canvas/CharaList/Next");
  EXPECT_EQ(menu().now_stage_list, 1);
  // Slot 2 on the second page is character 1 * 4 + 2 = 6, so a slot's number has to be combined
  // with the page.
  Tap("Canvas/CharaList/Charas/Slot2");
  EXPECT_EQ(menu().gallery_num, 6);
}

TEST_F(StorySelectTest, ACharacterSlotOpensOnlyWhenItsConditionIsMet) {
  Start(0, 4);
  StorySelectController& m = menu();
  // One condition for each of the six characters. With stages 1 to 4 cleared, "0" and "4" are met
  // and "5" is not, while "x", which is not a number, keeps its slot closed.
  m.stage_conditions = {"0", "4", "5", "x", "0", "0"};
  // Draws the list again, because the slots were already set up with the old conditions during
  // `Start`.
  m.SetStageList();
  EXPECT_TRUE(IsPressable("Canvas/CharaList/Charas/Slot1"));
  EXPECT_TRUE(IsPressable("Canvas/CharaList/Charas/Slot2"));
  EXPECT_FALSE(IsPressable("Canvas/CharaList/Charas/Slot3"));
  EXPECT_FALSE(IsPressable("Canvas/CharaList/Charas/Slot4"));
}

TEST_F(StorySelectTest, TheBackControlReturnsToTheCharactersAndAShorterListHidesTheSlotsPastItsEnd) {
  save_.SaveInt("purchase_story_1", 5);
  Start(0, 24);
  Tap("Canvas/CharaList/Charas/Slot1");  // 5 episodes, all bought
  EXPECT_TRUE(IsPressable(Episode(5)));
  Tap("Canvas/EpisodeList/Back");
  EXPECT_TRUE(IsOn("Canvas/CharaList"));
  EXPECT_FALSE(IsOn("Canvas/EpisodeList"));
  // The episode slots are reused from one character to the next. Slots 4 and 5, just shown for the
  // first character, must be hidden again, and slot 1 must change its picture.
  Tap("Canvas/CharaList/Charas/Slot4");  // 3 episodes
  EXPECT_TRUE(IsOn(Episode(3)));
  EXPECT_FALSE(IsOn(Episode(4)));
  EXPECT_FALSE(IsOn(Episode(5)));
  EXPECT_EQ(Find(Episode(1)).GetComponent<Image>()->sprite.name, "story/episodes/volovan_1");
}

TEST_F(StorySelectTest, TheBackButtonOfTheCharacterListLeadsToTheTitle) {
  Start(0, 24);
  Tap("Canvas/CharaList/Back");
  EXPECT_TRUE(HasStarted("Title"));
}

}  // namespace
}  // namespace pb
