#pragma once
// StageController: the driver of a stage scene, on the object tagged "GameController" beside
// MessageController and ItemListController. It loads the stage's text tables when it is created,
// starts the stage when the scene starts, and owns the two ways a stage ends (the clear screen and
// the numbered game-over endings). Its operations are also what the stage's buttons call.
//
// [SECTION] configuration and state (declaration order of the stage data)
// [SECTION] text table (built at creation; TranslateText)
// [SECTION] start, clear, game over and the stage's buttons
// [SECTION] the daily medal and the hints
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"
#include "stage/stage_medals.h"

namespace pb {

class MessageController;

class StageController : public Component {
 public:
  // One row of the stage's text tables: a Japanese text and its Chinese and English texts.
  struct MessData {
    std::string j;
    std::string t;
    std::string e;
  };

  // ---------------------------------------------------------------------------------------------
  // [SECTION] configuration and state
  // ---------------------------------------------------------------------------------------------
  // Arrays addressed by index below must have those entries; they may be longer.
  std::string hint_text = "ヒント文";           // Japanese text of the first hint
  std::string hint2_text = "ヒント文";          // Japanese text of the second hint
  std::string clear_text = "クリア文";          // Japanese text of the clear screen
  std::string gameover_text = "ゲームオーバー文";  // Japanese text of game over number 0
  std::vector<std::string> gameover_texts;       // entry n-1: text of game over n
  std::vector<SpriteRef> gameover_imgs;          // entry n-1: picture of game over n
  int bgm_num = 0;                               // music of the stage; 2 also picks the other clear sound
  std::vector<Handle<GameObject>> clear_objs;    // 0 the clear panel, 1 the object whose Text shows the clear text
  std::vector<Handle<GameObject>> gameover_objs; // 0 the panel, 1 its Text object, 2 its ending Image object
  std::vector<Handle<GameObject>> hint_objs;     // 0 the hint panel, 1 its Text object, 2 play control, 3 game-over control
  Handle<Image> sound_btn;                       // picture of the sound switch
  bool gameover = false;                         // set once a game over has been shown in this attempt
  std::vector<Handle<GameObject>> coins;         // places where the daily medal may lie
  Handle<GameObject> coin;                       // the place chosen for this attempt
  std::vector<SpriteRef> s_i;                    // 0 sound switch when on, 1 when off
  Handle<Image> hint_img;                        // the hint picture on the hint panel
  SpriteRef hint_img1;                           // picture of the first hint
  SpriteRef hint_img2;                           // picture of the second hint
  Handle<GameObject> bonus;                      // shown only once all 24 stages are cleared
  Handle<GameObject> medal;                      // medal result panel shown at clear
  Handle<GameObject> tutorial;                   // tutorial overlay of the very first stage start
  int clear_count = 0;                           // clear flags after which the success chime plays
  Handle<Image> free_img;                        // picture of the doubling offer
  std::vector<SpriteRef> free_sprites;           // pictures for free_img
  std::vector<SpriteRef> medal_sprite;           // 0 plain medal, 1 rare medal
  bool hint1 = false;                            // set once the first hint has been shown
  int use_item = 0;                              // the held inventory item, 0 for none
  Handle<MessageController> mcontroller;         // the message box, found when the scene starts
  std::optional<std::string> csv;                // the table being read while the rows are built
  // Rows of "stage_text_common", then of "stage_text_<now_stage>"; never null once the stage is
  // created, shared with other loads of the stage where the resources keep what they read.
  std::shared_ptr<const std::vector<MessData>> m_texts;
  int daily_coin = 0;                            // daily medals credited today
  int get_coin_count = 0;                        // worth of this attempt's daily medal
  bool get_coin = false;                         // set once the daily medal has been picked up
  Handle<GameObject> ad_bonus_btn;               // button offering to double the medal
  Handle<Text> medal_txt;                        // text of the doubling offer
  bool rare_medal = false;                       // this attempt's medal is a rare one
  int ccount = 0;                                // clear flags counted so far

  static void Describe(TypeInfo<StageController>& t);

  // ---------------------------------------------------------------------------------------------
  // [SECTION] text table
  // ---------------------------------------------------------------------------------------------
  // Loads the text tables. A stage scene entered directly (no menu has chosen a stage, so
  // DataManager.now_stage is still 0) takes its stage number from its scene name "Stage<N>" first.
  void OnCreate() override;

  // Every row of `csv` as written (short rows included); empty when `csv` is none.
  std::vector<std::vector<std::string>> ReadCSV() const;
  // The text for the current language: the first row whose Japanese text equals `text` exactly,
  // or `text` itself when there is none or the language is Japanese.
  std::string TranslateText(const std::string& text) const;

  // Builds m_texts from the two tables. A row with fewer than three fields (an empty line, a line
  // without commas) is not a translation and is left out.
  void LoadTexts();

  // ---------------------------------------------------------------------------------------------
  // [SECTION] start, clear, game over and the stage's buttons
  // ---------------------------------------------------------------------------------------------
  // Music, sound switch picture, medal set-up, bonus object, the message box, and the tutorial
  // the first time any stage starts.
  // The chime of the last clear condition and the clear's own effect, the two every cleared stage
  // plays (the game over's and the medal's are left to their rarer first play).
  void ListEffectsAhead(const Resources& resources, std::vector<int>& effects) const override;
  void OnStart() override;

  // The clear: sound, medal pay-out, "clear_stage" (analytics "StageClear<n>" on the first clear
  // only), the clear panel and its text, and the interstitial decision by DataManager.ad_probability.
  void Clear();
  // Game over `num`: 0 shows gameover_text and keeps the picture; n >= 1 shows gameover_texts[n-1]
  // and gameover_imgs[n-1]. Asks for an interstitial with a 60 % chance.
  void GameOver(int num);
  // Counts one clear flag; the clear_count-th plays the success chime.
  void GetClearFlg();
  // True while the message box is open.
  bool MessageWait() const;
  // The next stage's scene, or "Ending" after the last stage (DataManager.stage_count).
  void GoNextStage();
  void Retry();
  void GoSelectScene();
  // Switches all sound between 100 and 0 (saved under "bgm" and "se").
  void SoundOnOff();
  // Opens the privacy-policy page (the setting "privacy_policy_url" of settings.json).
  void InfoLink();

  // ---------------------------------------------------------------------------------------------
  // [SECTION] the daily medal and the hints
  // ---------------------------------------------------------------------------------------------
  // The daily medal's rules are in stage/stage_medals.h; these operations forward to them.
  //
  // Trace: "hint" {num}.

  // The tap on the medal: SE 19, picked up (nothing is saved until the clear).
  void GetCoin();
  // The doubling button: asks for a rewarded video unless today's three doublings are used.
  void AdBonus();
  // The reward of that video: counts the doubling, pays the medal's worth again, hides the button
  // and shows twice the worth on the result panel.
  void GetCoinAd();
  // The hint button: asks for a rewarded video whose reward is HintReward.
  void HintOpen();
  // Opens the hint panel: the first hint for the first reward of this attempt, the second for every
  // later one; with the control for play, or after a game over with the game-over control.
  void HintReward();

 private:
  // The effect of this stage's clear, by its music.
  int ClearEffect() const;
  friend class StageMedals;

  // Mutes the effects for the first second of the tutorial, then restores the saved "se".
  Sequence TutorialSound();
  void RunScene(const std::string& name);
  void RequestInterstitial(const char* reason);
  GameObject& ObjectAt(const std::vector<Handle<GameObject>>& list, size_t index, const char* list_name) const;

  StageMedals medals_{*this};
};

}  // namespace pb
