/*
 * Runs one stage from loading to its end. OnCreate settles now_stage before it loads the text
 * rows, because the table's name is built from that number; OnStart then sets up music, the sound
 * button, the medal and the link to the message box. Clear and GameOver are the two endings: each
 * switches on its panel, writes a translated text and may ask for an interstitial. The scene
 * buttons work from now_stage in GameState, hints are given from the callback of an ad movie, and
 * medal work is handed to medals_.
 */
#include "stage/stage_controller.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/analytics/analytics.h"
#include "platform/device/web_page_opener.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_builder.h"
#include "services/ad_manager.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "services/game_services.h"
#include "services/sound_manager.h"
#include "stage/message_controller.h"
#include "stage/stage_text_reader.h"

namespace pb {

namespace {

constexpr int kSeClear = 1;
constexpr int kSeClearForBgm2 = 67;
constexpr int kSeChime = 2;
constexpr int kSeGameOver = 3;
constexpr int kGameOverAdChance = 60;  // percent

// 1..n from "Stage<n>", 0 for any other name.
int StageNumberOfSceneName(const std::string& name) {
  constexpr std::string_view kPrefix = "Stage";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
  int number = 0;
  const char* first = name.data() + kPrefix.size();
  const char* last = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(first, last, number);
  // The whole rest of the name must be a number: "Stage12" gives 12, while "StageSelect",
  // "Stage2b", "Stage0" and a number too large for int give 0.
  if (ec != std::errc() || ptr != last || number < 1) return 0;
  return number;
}

}  // namespace

void StageController::Describe(TypeInfo<StageController>& t) {
  t.Field("hint_text", &StageController::hint_text)
      .Field("hint2_text", &StageController::hint2_text)
      .Field("clear_text", &StageController::clear_text)
      .Field("gameover_text", &StageController::gameover_text)
      .Field("gameover_texts", &StageController::gameover_texts)
      .Field("gameover_imgs", &StageController::gameover_imgs)
      .Field("bgm_num", &StageController::bgm_num, ValueKind::kMusic)
      .Field("clear_objs", &StageController::clear_objs)
      .Field("gameover_objs", &StageController::gameover_objs)
      .Field("hint_objs", &StageController::hint_objs)
      .Field("sound_btn", &StageController::sound_btn)
      .Field("coins", &StageController::coins)
      .Field("s_i", &StageController::s_i)
      .Field("hint_img", &StageController::hint_img)
      .Field("hint_img1", &StageController::hint_img1)
      .Field("hint_img2", &StageController::hint_img2)
      .Field("bonus", &StageController::bonus)
      .Field("medal", &StageController::medal)
      .Field("tutorial", &StageController::tutorial)
      .Field("clear_count", &StageController::clear_count)
      .Field("free_img", &StageController::free_img)
      .Field("free_sprites", &StageController::free_sprites)
      .Field("medal_sprite", &StageController::medal_sprite)
      .Field("ad_bonus_btn", &StageController::ad_bonus_btn)
      .Field("medal_txt", &StageController::medal_txt)
      .State("use_item", &StageController::use_item)
      .State("ccount", &StageController::ccount)
      .State("gameover", &StageController::gameover)
      .Operation("Clear", &StageController::Clear)
      .Operation("GameOver", &StageController::GameOver)
      .Operation("GetClearFlg", &StageController::GetClearFlg)
      .Operation("GoNextStage", &StageController::GoNextStage)
      .Operation("Retry", &StageController::Retry)
      .Operation("GoSelectScene", &StageController::GoSelectScene)
      .Operation("SoundOnOff", &StageController::SoundOnOff)
      .Operation("InfoLink", &StageController::InfoLink)
      .Operation("GetCoin", &StageController::GetCoin)
      .Operation("AdBonus", &StageController::AdBonus)
      .Operation("HintOpen", &StageController::HintOpen);
}

// ---------------------------------------------------------------------------------------------
// Text table
// ---------------------------------------------------------------------------------------------

void StageController::OnCreate() {
  // In the game the stage select and the next-stage button set now_stage to the scene they load.
  // A stage scene loaded any other way (a designer's --scene or load_scene) names its stage itself.
  if (game_object().scene())
    if (int n = StageNumberOfSceneName(game_object().scene()->name()); n > 0) GameState::Of(*this).now_stage = n;
  LoadTexts();
}

// Parses whatever table csv holds at the moment, so a caller must set csv first; without a value
// there are no rows.
std::vector<std::vector<std::string>> StageController::ReadCSV() const {
  if (!csv) return {};
  return ReadStageTextRows(*csv);
}

namespace {
// The tables as LoadTexts leaves them: the last one read, and the rows built from both.
struct StageTexts {
  std::optional<std::string> csv;
  std::vector<StageController::MessData> rows;
};
}  // namespace

void StageController::LoadTexts() {
  const Resources& resources = engine().resources();
  const std::string stage_table = "stage_text_" + std::to_string(GameState::Of(*this).now_stage);
  // Read and built once per run where the resources keep what they read (the solver loads the
  // stage thousands of times); every load otherwise.
  const std::string key = "stage text rows: " + stage_table;
  std::shared_ptr<const StageTexts> texts = resources.FindKept<StageTexts>(key);
  if (!texts) {
    auto made = std::make_shared<StageTexts>();
    csv = resources.LoadText("stage_text_common");
    auto common = ReadCSV();
    csv = resources.LoadText(stage_table);
    auto stage = ReadCSV();
    made->csv = csv;
    // Common rows go in first and TranslateText takes the first match, so a common row wins over a
    // stage row with the same Japanese text. Rows with fewer than three columns are dropped, which
    // keeps the three indexes valid.
    for (const auto* table : {&common, &stage})
      for (const auto& row : *table)
        if (row.size() >= 3) made->rows.push_back({row[0], row[1], row[2]});
    texts = resources.Keep<StageTexts>(key, std::move(made));
  }
  // Finding kept texts skips the block above, so csv is set from the stored copy; either way it
  // ends up holding the stage's own table.
  csv = texts->csv;
  // This shared_ptr points at the rows but shares ownership of the whole StageTexts, so the rows
  // stay alive as long as m_texts does, without a copy.
  m_texts = std::shared_ptr<const std::vector<MessData>>(texts, &texts->rows);
}

std::string StageController::TranslateText(const std::string& text) const {
  const int language = GameState::Of(*this).test_language;
  if (language != kLanguageChinese && language != kLanguageEnglish) return text;
  if (!m_texts) return text;
  // The whole string must match exactly. A line without a row comes back unchanged, but a row
  // whose cell is empty gives an empty text.
  for (const auto& row : *m_texts)
    if (row.j == text) return language == kLanguageChinese ? row.t : row.e;
  return text;
}

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

int StageController::ClearEffect() const { return bgm_num == 2 ? kSeClearForBgm2 : kSeClear; }

// Uses the same ClearEffect as Clear, so the listed effect is the one played: 67 when bgm_num is
// 2, otherwise 1.
void StageController::ListEffectsAhead(const Resources&, std::vector<int>& effects) const {
  effects.push_back(kSeChime);
  effects.push_back(ClearEffect());
}

void StageController::OnStart() {
  SaveStore& save = engine().save();
  if (SoundManager* sound = Find<SoundManager>(*this)) sound->PlayBGM(bgm_num);

  if (Image* button = sound_btn.Get()) {
    const bool is_on = IsSoundOn(save);
    const size_t index = is_on ? 0 : 1;
    // Entry 1 is the sound-off picture, so a list of one picture fails here only while the sound
    // is off.
    if (index >= s_i.size()) ThrowDataError(*this, "s_i needs two pictures (sound on, sound off)");
    button->sprite = s_i[index];
  }

  medals_.SetUpFirstHalf();

  // Only the number of entries is compared, so the bonus relies on the saved list holding each
  // stage once.
  const bool is_all_cleared = LoadIntArrayOr(save, save_keys::kClearStage).size() == kStagesInGame;
  if (GameObject* b = bonus.Get()) b->SetActive(is_all_cleared);

  medals_.SetUpSecondHalf();

  if (GameObject* gc = FindGameController(*this)) mcontroller = Handle<MessageController>(gc->GetComponent<MessageController>());

  // The key's presence is the mark, not its value, so saving 0 is enough to keep the tutorial from
  // opening at the next start.
  if (!save.HasKey(save_keys::kTutorial)) {
    StartSequence(TutorialSound());
    if (GameObject* t = tutorial.Get()) t->SetActive(true);
    save.SaveInt(save_keys::kTutorial, 0);
  }
}

// Sets the effect level to 0 for one second. The level is then read from the save and not
// remembered from before the wait, so a change saved meanwhile is kept. The manager is looked up
// again, so no pointer is held across the suspension.
Sequence StageController::TutorialSound() {
  if (SoundManager* sound = Find<SoundManager>(*this)) sound->SetSE(0);
  co_await Seconds{1.0};
  const float se = LoadFloatOr(engine().save(), save_keys::kSe, kSoundOn);
  if (SoundManager* sound = Find<SoundManager>(*this)) sound->SetSE(se);
}

// ---------------------------------------------------------------------------------------------
// Clear and game over
// ---------------------------------------------------------------------------------------------

GameObject& StageController::ObjectAt(const std::vector<Handle<GameObject>>& list, size_t index,
                                      const char* list_name) const {
  // A short list or an empty entry becomes a data error that names the list and the index, so
  // callers can use the reference without a null check.
  if (index >= list.size())
    ThrowDataError(*this, std::string(list_name) + " has " + std::to_string(list.size()) + " entries; entry " +
                                   std::to_string(index) + " is needed");
  GameObject* object = list[index].Get();
  if (!object) ThrowDataError(*this, std::string(list_name) + "[" + std::to_string(index) + "] names no object");
  return *object;
}

namespace {
// A Text on the object itself wins over one among its children. Null means neither was found,
// which the callers report as a data error.
Text* TextOf(GameObject& object) {
  if (Text* text = object.GetComponent<Text>()) return text;
  return object.GetComponentInChildren<Text>(true);
}
}  // namespace

void StageController::Clear() {
  const int stage = GameState::Of(*this).now_stage;
  engine().trace().Emit("clear", {{"stage", stage}});
  PlaySoundEffect(*this, ClearEffect());

  if (get_coin) medals_.PayOut();

  if (AppendStageNumber(engine().save(), save_keys::kClearStage, stage))
    if (Analytics* analytics = engine().platform().analytics) analytics->LogEvent("StageClear" + std::to_string(stage));

  // Entry 0 is switched on and entry 1 carries the text, so the order of clear_objs in the scene
  // data matters.
  ObjectAt(clear_objs, 0, "clear_objs").SetActive(true);
  GameObject& text_object = ObjectAt(clear_objs, 1, "clear_objs");
  Text* text = TextOf(text_object);
  if (!text) ThrowDataError(*this, "clear_objs[1] (" + text_object.Path() + ") has no Text");
  text->text = TranslateText(clear_text);

  // Consecutive clears without an interstitial: 30 % at the first, 70 % at the second, always at
  // the third.
  switch (GameState::Of(*this).ad_probability) {
    // The value counts the clears in a row that asked for no ad, and a request sets it back to 0.
    // Starting from 0, two clears pass without one in 0.7 x 0.3 = 21 % of cases, and the third
    // then asks for certain.
    case 0:
      if (engine().random().Range(0, 100) < 30) {
        RequestInterstitial("clear");
        GameState::Of(*this).ad_probability = 0;
      } else {
        GameState::Of(*this).ad_probability = 1;
      }
      break;
    case 1:
      if (engine().random().Range(0, 100) < 70) {
        RequestInterstitial("clear");
        GameState::Of(*this).ad_probability = 0;
      } else {
        GameState::Of(*this).ad_probability = 2;
      }
      break;
    case 2:
      RequestInterstitial("clear");
      GameState::Of(*this).ad_probability = 0;
      break;
    // Any other value asks for no ad and is left as it is, so later clears do the same until
    // something else changes it.
    default:
      break;
  }
}

void StageController::GameOver(int num) {
  engine().trace().Emit("game_over", {{"num", num}});
  gameover = true;
  ObjectAt(gameover_objs, 0, "gameover_objs").SetActive(true);
  PlaySoundEffect(*this, kSeGameOver);

  std::string message = gameover_text;
  // Endings count from 1 and the lists from 0: GameOver(3) reads entry 2 of both gameover_texts
  // and gameover_imgs, so each needs at least three entries. With 0 the text is gameover_text and
  // the picture is not touched.
  if (num != 0) {
    const std::string call = "GameOver(" + std::to_string(num) + ")";
    if (num < 0 || static_cast<size_t>(num) > gameover_texts.size())
      ThrowDataError(*this, call + ": gameover_texts has " + std::to_string(gameover_texts.size()) + " entries");
    if (static_cast<size_t>(num) > gameover_imgs.size())
      ThrowDataError(*this, call + ": gameover_imgs has " + std::to_string(gameover_imgs.size()) + " entries");
    message = gameover_texts[num - 1];
    GameObject& picture_object = ObjectAt(gameover_objs, 2, "gameover_objs");
    Image* picture = picture_object.GetComponent<Image>();
    if (!picture) ThrowDataError(*this, "gameover_objs[2] (" + picture_object.Path() + ") has no Image");
    picture->sprite = gameover_imgs[num - 1];
  }

  GameObject& text_object = ObjectAt(gameover_objs, 1, "gameover_objs");
  Text* text = TextOf(text_object);
  if (!text) ThrowDataError(*this, "gameover_objs[1] (" + text_object.Path() + ") has no Text");
  text->text = TranslateText(message);

  // This roll neither reads nor changes ad_probability, so game overs do not affect the chance of
  // an ad after a clear.
  if (engine().random().Range(0, 100) < kGameOverAdChance) RequestInterstitial("game_over");
}

void StageController::RequestInterstitial(const char* reason) {
  // The trace comes before the lookup, so a request is recorded even where no AdManager is found.
  engine().trace().Emit("interstitial", {{"from", reason}});
  if (AdManager* ads = Find<AdManager>(*this)) ads->RequestInter();
}

void StageController::GetClearFlg() {
  ++ccount;
  // Testing for equality makes the chime sound once: with clear_count 3 the third call plays it
  // and a fourth is silent, though ccount goes on rising.
  if (ccount == clear_count) PlaySoundEffect(*this, kSeChime);
}

bool StageController::MessageWait() const {
  // Before the scene has started there is no box to wait for.
  const MessageController* box = mcontroller.Get();
  return box && box->IsOpen();
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

void StageController::RunScene(const std::string& name) { GoSceneFrom(*this, name); }

void StageController::GoNextStage() {
  // With a stage_count of 30, stage 29 leads to Stage30, while stage 30 leads to Ending and
  // now_stage stays at 30.
  if (GameState::Of(*this).stage_count < GameState::Of(*this).now_stage + 1) {
    RunScene("Ending");
    return;
  }
  GameState::Of(*this).now_stage += 1;
  RunScene("Stage" + std::to_string(GameState::Of(*this).now_stage));
}

void StageController::Retry() { RunScene("Stage" + std::to_string(GameState::Of(*this).now_stage)); }

void StageController::GoSelectScene() { RunScene("StageSelect"); }

void StageController::SoundOnOff() {
  // The sound is switched before the button is looked up, so this also works in a scene without
  // one.
  const bool is_on = ToggleSound(engine());
  if (Image* button = sound_btn.Get()) {
    const size_t index = is_on ? 0 : 1;
    if (index >= s_i.size()) ThrowDataError(*this, "s_i needs two pictures (sound on, sound off)");
    button->sprite = s_i[index];
  }
}

void StageController::InfoLink() {
  const std::string url =
      engine().resources().RequiredStringSetting("privacy_policy_url", "the address of the privacy-policy page");
  if (WebPageOpener* web = engine().platform().web) web->Open(url);
}

// ---------------------------------------------------------------------------------------------
// The daily medal (its rules are StageMedals')
// ---------------------------------------------------------------------------------------------

void StageController::GetCoin() { medals_.Pick(); }

void StageController::AdBonus() { medals_.RequestDoubling(); }

void StageController::GetCoinAd() { medals_.GrantDoubling(); }

namespace {

// Takes the engine and not the controller, so the second callback in HintOpen can run it after the
// stage has gone.
void CloseLoadingOverlay(Engine& engine) {
  if (DialogManager* dialogs = Find<DialogManager>(engine)) dialogs->Loading(false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------------------------

void StageController::HintOpen() {
  AdManager* ads = Find<AdManager>(*this);
  if (!ads) return;
  // The movie can outlast this controller, so the callback holds a handle instead of this; when
  // the controller is gone, no hint is given.
  Handle<StageController> self(this);
  ads->RequestMovie(
      [self] {
        if (StageController* stage = self.Get()) stage->HintReward();
      },
      [&engine = engine()] { CloseLoadingOverlay(engine); });
}

void StageController::HintReward() {
  // The overlay is closed before the checks below, so a data error does not leave it up.
  CloseLoadingOverlay(engine());
  ObjectAt(hint_objs, 0, "hint_objs").SetActive(true);
  Image* picture = hint_img.Get();
  if (!picture) ThrowDataError(*this, "hint_img names no Image");
  GameObject& text_object = ObjectAt(hint_objs, 1, "hint_objs");
  Text* text = TextOf(text_object);
  if (!text) ThrowDataError(*this, "hint_objs[1] (" + text_object.Path() + ") has no Text");
  // hint1 means that the first hint was already given: the first reward shows the first picture
  // and text, and each later one shows the second pair. num is fixed before hint1 changes, so the
  // trace names the hint on show: 1, then 2, then 2 again.
  const int num = hint1 ? 2 : 1;
  if (hint1) {
    picture->sprite = hint_img2;
    text->text = TranslateText(hint2_text);
  } else {
    picture->sprite = hint_img1;
    text->text = TranslateText(hint_text);
    hint1 = true;
  }
  GameObject& play_control = ObjectAt(hint_objs, 2, "hint_objs");
  GameObject& game_over_control = ObjectAt(hint_objs, 3, "hint_objs");
  // Entries 2 and 3 are alternatives, and both are set each time: a hint taken during play leaves
  // entry 2 on, and one taken after GameOver has set gameover must undo that.
  if (gameover) {
    play_control.SetActive(false);
    game_over_control.SetActive(true);
  } else {
    game_over_control.SetActive(false);
    play_control.SetActive(true);
  }
  engine().trace().Emit("hint", {{"num", num}});
}

}  // namespace pb
