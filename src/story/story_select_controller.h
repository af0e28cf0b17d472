#pragma once
// StorySelectController: the "StorySelect" scene. Two views: pages of four character slots, and
// the episode list of one character. Episodes are bought one after another with medals ("coin"),
// counted under "purchase_story_" + character; buying and playing need 24 cleared stages. A bought
// episode opens "Story"; coming back, the scene opens straight on that character's list.
//
// The daily free medal is the DailyFreeMedal in `free_medal` (the prefab "free_medal_panel"); the
// three operations of the same names pass on to it, and a paid reward reruns this scene's start
// set-up (the medal counts show the new value).
//
// Words on the screen are Japanese in the scene and in the code, and shown in the display language
// through the table content/text/story_select_text.csv: the purchase dialogs, each card's name
// (`card_names`), the banner's caption (`banner_texts`) and each episode's title (`episode_titles`).
//
// Trace: "purchase" {chara, episode, price} when an episode is bought.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/base/resources.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"
#include "services/daily_free_medal.h"
#include "services/menu_text_table.h"

namespace pb {

class StorySelectController : public Component {
 public:
  static constexpr int kSlotsPerPage = 4;
  static constexpr int kStagesForStories = 24;
  static constexpr int kMenuBgm = 0;
  static constexpr int kCancelSe = 6;
  static constexpr int kBoughtSe = 18;
  static constexpr int kShortOfMedalsSe = 26;
  static constexpr int kCloseSe = 28;

  // ---- scene configuration ----
  std::vector<SpriteRef> stage_images;         // one per character; its length is the count
  std::vector<std::string> stage_conditions;   // "0" open, else a stage number that must be cleared
  Handle<GameObject> charas_parent;            // four slots: Image, a Text below, Button -> StorySelectOpen(k + 1)
  Handle<Text> stage_text;                     // page indicator "1/2"
  std::vector<Handle<GameObject>> s_objs;      // [0] character list, [1] episode list
  Handle<Image> banner_img;
  std::vector<SpriteRef> bannaer_images, bannaer_images_ch, bannaer_images_en;
  std::vector<int> chara_story_count;          // episodes per character, at most 9
  std::vector<std::string> chara_story_image;  // episode e: sprite "story/episodes/" + this + e; analytics
  Handle<GameObject> stages_parent;            // slot i for episode i + 1: Image, Button, child 1 price tag, child 2 title
  Handle<Text> coin_txt, coin_txt2;
  Handle<DailyFreeMedal> free_medal;
  std::vector<std::string> card_names;                 // per character, shown on its card's plate
  Handle<Text> banner_txt;                             // the banner's caption
  std::vector<std::string> banner_texts;               // per character
  std::vector<std::vector<std::string>> episode_titles;  // per character, per episode: child 2 of the slot
  // The purchase dialogs' texts, in Japanese (translated through the screen's table when shown).
  struct PurchaseTexts {
    std::string question;         // asked before a purchase, with the buttons `buy` and `cancel`
    std::string buy;
    std::string cancel;
    std::string short_of_medals;  // too few medals, with the button `close`
    std::string bought;           // after a purchase, with the button `close`
    std::string close;
    static void Describe(TypeInfo<PurchaseTexts>& t);
  };
  PurchaseTexts purchase_texts;

  // ---- run-time state ----
  int now_stage_list = 0;  // page, from 0
  int gallery_num = 0;     // selected character, from 1
  std::string key;         // save key of the selected character's purchase count
  static constexpr std::array<int, 9> story_cost = {25, 50, 100, 200, 300, 400, 500, 750, 900};

  static void Describe(TypeInfo<StorySelectController>& t);

  void OnCreate() override;
  void OnStart() override;

  void SetStageList();
  // Turns the page by `i` within the existing pages.
  void StageMove(int i);
  // Character slot `num` (1 to 4) of the page on screen.
  void StorySelectOpen(int num);
  // Fills the episode list of character gallery_num and shows it.
  void StorySelectStart();
  // Episode slot `s` (1 to 9): plays a bought episode, or offers to buy it.
  void PurchaseStory(int s);
  void BackTitle();

  void FreeMedal();
  void GetFreeMedal();
  void GetCoinAd();

 private:
  // The scene-start set-up; a paid free medal runs it again.
  void StartSetUp();
  void ShowCoins() const;
  int CharacterCount() const { return static_cast<int>(stage_images.size()); }
  std::vector<int> ClearedStages() const;
  void Buy(int s);
  void GoScene(const std::string& scene);
  // `japanese` in the display language, through the screen's table.
  std::string Translated(const std::string& japanese) const;

  MenuTextTable texts_;
};

}  // namespace pb
