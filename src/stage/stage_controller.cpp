#include "stage/stage_controller.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/analytics/analytics.h"
#include "platform/device/clock.h"
#include "platform/engine/button.h"
#include "platform/device/web_page_opener.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_builder.h"
#include "services/ad_manager.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "services/sound_manager.h"
#include "stage/message_controller.h"
#include "stage/stage_support.h"
#include "stage/stage_text_reader.h"

namespace pb {

namespace {

constexpr int kSeClear = 1;
constexpr int kSeClearForBgm2 = 67;
constexpr int kSeChime = 2;
constexpr int kSeGameOver = 3;
constexpr float kSoundOn = 100;
constexpr int kStagesInGame = 24;
constexpr int kGameOverAdChance = 60;  // percent

// 1..n from "Stage<n>", 0 for any other name.
int StageNumberOfSceneName(const std::string& name) {
  constexpr std::string_view kPrefix = "Stage";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
  int number = 0;
  const char* first = name.data() + kPrefix.size();
  const char* last = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(first, last, number);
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
    if (int n = StageNumberOfSceneName(game_object().scene()->name()); n > 0) DataManager::now_stage = n;
  LoadTexts();
}

std::vector<std::vector<std::string>> StageController::ReadCSV() const {
  if (!csv) return {};
  return ReadStageTextRows(*csv);
}

void StageController::LoadTexts() {
  const Resources& resources = engine().resources();
  csv = resources.LoadText("stage_text_common");
  auto common = ReadCSV();
  csv = resources.LoadText("stage_text_" + std::to_string(DataManager::now_stage));
  auto stage = ReadCSV();
  m_texts.clear();
  for (const auto* rows : {&common, &stage})
    for (const auto& row : *rows)
      if (row.size() >= 3) m_texts.push_back({row[0], row[1], row[2]});
}

std::string StageController::TranslateText(const std::string& text) const {
  const int language = DataManager::test_language;
  if (language != kLanguageChinese && language != kLanguageEnglish) return text;
  for (const auto& row : m_texts)
    if (row.j == text) return language == kLanguageChinese ? row.t : row.e;
  return text;
}

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

void StageController::OnStart() {
  SaveStore& save = engine().save();
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGM(bgm_num);

  if (Image* button = sound_btn.Get()) {
    const bool is_on = IsSoundOn(save);
    const size_t index = is_on ? 0 : 1;
    if (index >= s_i.size()) ThrowStageDataError(*this, "s_i needs two pictures (sound on, sound off)");
    button->sprite = s_i[index];
  }

  SetUpMedalFirstHalf();

  const bool is_all_cleared = LoadIntArrayOr(save, save_keys::kClearStage).size() == kStagesInGame;
  if (GameObject* b = bonus.Get()) b->SetActive(is_all_cleared);

  SetUpMedalSecondHalf();

  if (GameObject* gc = FindGameController(*this)) mcontroller = Handle<MessageController>(gc->GetComponent<MessageController>());

  if (!save.HasKey(save_keys::kTutorial)) {
    StartSequence(TutorialSound());
    if (GameObject* t = tutorial.Get()) t->SetActive(true);
    save.SaveInt(save_keys::kTutorial, 0);
  }
}

Sequence StageController::TutorialSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->SetSE(0);
  co_await Seconds{1.0};
  const float se = LoadFloatOr(engine().save(), save_keys::kSe, kSoundOn);
  if (SoundManager* sound = SoundManager::Instance()) sound->SetSE(se);
}

// ---------------------------------------------------------------------------------------------
// Clear and game over
// ---------------------------------------------------------------------------------------------

GameObject& StageController::ObjectAt(const std::vector<Handle<GameObject>>& list, size_t index,
                                      const char* list_name) const {
  if (index >= list.size())
    ThrowStageDataError(*this, std::string(list_name) + " has " + std::to_string(list.size()) + " entries; entry " +
                                   std::to_string(index) + " is needed");
  GameObject* object = list[index].Get();
  if (!object) ThrowStageDataError(*this, std::string(list_name) + "[" + std::to_string(index) + "] names no object");
  return *object;
}

namespace {
Text* TextOf(GameObject& object) {
  if (Text* text = object.GetComponent<Text>()) return text;
  return object.GetComponentInChildren<Text>(true);
}
}  // namespace

void StageController::Clear() {
  const int stage = DataManager::now_stage;
  engine().trace().Emit("clear", {{"stage", stage}});
  PlaySoundEffect(bgm_num == 2 ? kSeClearForBgm2 : kSeClear);

  if (get_coin) PayOutMedal();

  if (AppendStageNumber(engine().save(), save_keys::kClearStage, stage))
    if (Analytics* analytics = engine().platform().analytics) analytics->LogEvent("StageClear" + std::to_string(stage));

  ObjectAt(clear_objs, 0, "clear_objs").SetActive(true);
  GameObject& text_object = ObjectAt(clear_objs, 1, "clear_objs");
  Text* text = TextOf(text_object);
  if (!text) ThrowStageDataError(*this, "clear_objs[1] (" + text_object.Path() + ") has no Text");
  text->text = TranslateText(clear_text);

  // Consecutive clears without an interstitial: 30 % at the first, 70 % at the second, always at
  // the third.
  switch (DataManager::ad_probability) {
    case 0:
      if (engine().random().Range(0, 100) < 30) {
        RequestInterstitial("clear");
        DataManager::ad_probability = 0;
      } else {
        DataManager::ad_probability = 1;
      }
      break;
    case 1:
      if (engine().random().Range(0, 100) < 70) {
        RequestInterstitial("clear");
        DataManager::ad_probability = 0;
      } else {
        DataManager::ad_probability = 2;
      }
      break;
    case 2:
      RequestInterstitial("clear");
      DataManager::ad_probability = 0;
      break;
    default:
      break;
  }
}

void StageController::GameOver(int num) {
  engine().trace().Emit("game_over", {{"num", num}});
  gameover = true;
  ObjectAt(gameover_objs, 0, "gameover_objs").SetActive(true);
  PlaySoundEffect(kSeGameOver);

  std::string message = gameover_text;
  if (num != 0) {
    const std::string call = "GameOver(" + std::to_string(num) + ")";
    if (num < 0 || static_cast<size_t>(num) > gameover_texts.size())
      ThrowStageDataError(*this, call + ": gameover_texts has " + std::to_string(gameover_texts.size()) + " entries");
    if (static_cast<size_t>(num) > gameover_imgs.size())
      ThrowStageDataError(*this, call + ": gameover_imgs has " + std::to_string(gameover_imgs.size()) + " entries");
    message = gameover_texts[num - 1];
    GameObject& picture_object = ObjectAt(gameover_objs, 2, "gameover_objs");
    Image* picture = picture_object.GetComponent<Image>();
    if (!picture) ThrowStageDataError(*this, "gameover_objs[2] (" + picture_object.Path() + ") has no Image");
    picture->sprite = gameover_imgs[num - 1];
  }

  GameObject& text_object = ObjectAt(gameover_objs, 1, "gameover_objs");
  Text* text = TextOf(text_object);
  if (!text) ThrowStageDataError(*this, "gameover_objs[1] (" + text_object.Path() + ") has no Text");
  text->text = TranslateText(message);

  if (engine().random().Range(0, 100) < kGameOverAdChance) RequestInterstitial("game_over");
}

void StageController::RequestInterstitial(const char* reason) {
  engine().trace().Emit("interstitial", {{"from", reason}});
  if (AdManager* ads = AdManager::Instance()) ads->RequestInter();
}

void StageController::GetClearFlg() {
  ++ccount;
  if (ccount == clear_count) PlaySoundEffect(kSeChime);
}

bool StageController::MessageWait() const {
  // Before the scene has started there is no box to wait for.
  const MessageController* box = mcontroller.Get();
  if (!box) return false;
  const GameObject* panel = box->message_obj.Get();
  return panel && panel->is_active_self();
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

void StageController::RunScene(const std::string& name) {
  if (DialogManager* dialogs = DialogManager::Instance()) StartSequence(dialogs->GoScene(name));
}

void StageController::GoNextStage() {
  if (DataManager::stage_count < DataManager::now_stage + 1) {
    RunScene("Ending");
    return;
  }
  DataManager::now_stage += 1;
  RunScene("Stage" + std::to_string(DataManager::now_stage));
}

void StageController::Retry() { RunScene("Stage" + std::to_string(DataManager::now_stage)); }

void StageController::GoSelectScene() { RunScene("StageSelect"); }

void StageController::SoundOnOff() {
  SaveStore& save = engine().save();
  const float volume = IsSoundOn(save) ? 0.0f : kSoundOn;
  save.SaveFloat(save_keys::kBgm, volume);
  save.SaveFloat(save_keys::kSe, volume);
  if (SoundManager* sound = SoundManager::Instance()) {
    sound->SetBGM(volume);
    sound->SetSE(volume);
  }
  if (Image* button = sound_btn.Get()) {
    const size_t index = volume == 0 ? 1 : 0;
    if (index >= s_i.size()) ThrowStageDataError(*this, "s_i needs two pictures (sound on, sound off)");
    button->sprite = s_i[index];
  }
}

void StageController::InfoLink() {
  const std::string url =
      engine().resources().RequiredStringSetting("privacy_policy_url", "the address of the privacy-policy page");
  if (WebPageOpener* web = engine().platform().web) web->Open(url);
}

// ---------------------------------------------------------------------------------------------
// The daily medal
// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kSeMedalPicked = 19;
constexpr int kStagesPerGroup = 6;
constexpr int kPlainMedalWorth = 20;
// Chance in percent of a rare medal by the number of the group's other stages credited today;
// with all five credited the medal is rare without a draw.
constexpr int kRareChance[] = {5, 10, 15, 25, 40};
// Worth of a rare medal by the number of rare medals credited today.
constexpr int kRareMedalWorth[] = {50, 100, 200, 400};
constexpr int kDoublingsPerDay = 3;
constexpr int kEnglishOfferOffset = 5;  // free_sprites: 0-3 Japanese and Chinese, 5-8 English

// The platform's clock, or the device's own time where the platform has none.
const Clock& ClockOf(const Engine& engine) {
  static const Clock device_clock;
  return engine.platform().clock ? *engine.platform().clock : device_clock;
}

bool Holds(const std::vector<int>& list, int stage) { return std::find(list.begin(), list.end(), stage) != list.end(); }

// The six stages of the group of `stage`; none for a number outside 1 to 24.
std::vector<int> GroupOf(int stage) {
  if (stage < 1 || stage > kStagesInGame) return {};
  const int first = (stage - 1) / kStagesPerGroup * kStagesPerGroup + 1;
  std::vector<int> group;
  for (int s = first; s < first + kStagesPerGroup; ++s) group.push_back(s);
  return group;
}

void CloseLoadingOverlay() {
  if (DialogManager* dialogs = DialogManager::Instance()) dialogs->Loading(false);
}

}  // namespace

void StageController::SetUpMedalFirstHalf() {
  SaveStore& save = engine().save();
  for (const auto& place : coins)
    if (GameObject* object = place.Get()) object->SetActive(false);

  today_coins_ = LoadIntArrayOr(save, save_keys::kDailyCoin);
  daily_coin = static_cast<int>(today_coins_.size());
  if (HasDayChanged(save, save_keys::kDailyCheck, ClockOf(engine()))) {
    today_coins_.clear();
    daily_coin = 0;
    save.SaveIntArray(save_keys::kDailyCoin, {});
    save.SaveIntArray(save_keys::kRareDailyCoin, {});
  }
  // Until the first medal of the day is credited the stamp follows every stage start.
  if (daily_coin == 0) save.SaveString(save_keys::kDailyCheck, DateText(ClockOf(engine())));
}

void StageController::SetUpMedalSecondHalf() {
  if (coins.empty()) return;
  SaveStore& save = engine().save();
  const int stage = DataManager::now_stage;

  const int place = engine().random().Range(0, static_cast<int>(coins.size()));
  coin = coins[static_cast<size_t>(place)];
  GameObject& medal_place = ObjectAt(coins, static_cast<size_t>(place), "coins");

  if (LoadIntArrayOr(save, save_keys::kClearStage).size() != kStagesInGame || Holds(today_coins_, stage)) {
    medal_place.SetActive(false);
    return;
  }

  rare_medal = true;
  const std::vector<int> rare_today = LoadIntArrayOr(save, save_keys::kRareDailyCoin);
  const std::vector<int> group = GroupOf(stage);
  const bool has_group_rare = std::any_of(rare_today.begin(), rare_today.end(), [&](int s) { return Holds(group, s); });
  if (has_group_rare) {
    rare_medal = false;
  } else {
    const auto credited = std::count_if(group.begin(), group.end(), [&](int s) { return Holds(today_coins_, s); });
    if (credited < static_cast<long>(std::size(kRareChance)))
      rare_medal = engine().random().Range(0, 100) < kRareChance[credited];
  }

  Image* picture = medal_place.GetComponent<Image>();
  if (!picture) ThrowStageDataError(*this, "coins[" + std::to_string(place) + "] (" + medal_place.Path() + ") has no Image");
  const size_t kind = rare_medal ? 1 : 0;
  if (kind >= medal_sprite.size())
    ThrowStageDataError(*this, "medal_sprite needs two pictures (plain medal, rare medal)");
  if (rare_medal) {
    // At most three rare medals can be credited before this one (one per other group); a longer
    // list (a damaged save) keeps the top worth.
    const size_t m = std::min(rare_today.size(), std::size(kRareMedalWorth) - 1);
    get_coin_count = kRareMedalWorth[m];
  } else {
    get_coin_count = kPlainMedalWorth;
  }
  medal_place.SetActive(true);
  picture->sprite = medal_sprite[kind];

  Button* button = medal_place.GetComponent<Button>();
  if (!button) button = &medal_place.AddComponent<Button>();
  button->transition = false;
  Handle<StageController> self(this);
  button->AddListener([self] {
    if (StageController* stage_controller = self.Get()) stage_controller->GetCoin();
  });
  engine().trace().Emit("medal_placed", {{"kind", rare_medal ? "rare" : "plain"}, {"worth", get_coin_count}});
}

void StageController::GetCoin() {
  PlaySoundEffect(kSeMedalPicked);
  get_coin = true;
  if (GameObject* place = coin.Get()) place->SetActive(false);
  engine().trace().Emit("medal_picked");
}

std::string StageController::MedalResultText(int amount) {
  const std::string n = std::to_string(amount);
  switch (DataManager::test_language) {
    case kLanguageChinese:
      return "我拿到了" + n + "枚獎牌";
    case kLanguageEnglish:
      return "Got " + n + " medals!";
    default:
      return "メダル" + n + "枚をゲットしました。";
  }
}

Text& StageController::MedalResultWidget() {
  GameObject* panel = medal.Get();
  if (!panel) ThrowStageDataError(*this, "medal names no object");
  Text* text = TextOf(*panel);
  if (!text) ThrowStageDataError(*this, "medal (" + panel->Path() + ") has no Text on it or below it");
  return *text;
}

int StageController::DoublingsUsedToday() {
  SaveStore& save = engine().save();
  int used = LoadIntOr(save, save_keys::kDailyAdBaiCoin, 0);
  if (HasDayChanged(save, save_keys::kDailyAdBaiCoinCheck, ClockOf(engine()))) {
    save.SaveInt(save_keys::kDailyAdBaiCoin, 0);
    used = 0;
  }
  return used;
}

void StageController::PayOutMedal() {
  // A stage whose clear runs twice still pays its one medal once.
  if (is_medal_paid_) return;
  is_medal_paid_ = true;
  SaveStore& save = engine().save();
  const int stage = DataManager::now_stage;
  save.SaveInt(save_keys::kCoin, LoadIntOr(save, save_keys::kCoin, 0) + get_coin_count);
  AppendStageNumber(save, save_keys::kDailyCoin, stage);
  if (rare_medal) AppendStageNumber(save, save_keys::kRareDailyCoin, stage);
  engine().trace().Emit("medals_paid", {{"amount", get_coin_count}});

  if (GameObject* panel = medal.Get()) panel->SetActive(true);
  const int used = DoublingsUsedToday();

  MedalResultWidget().text = MedalResultText(get_coin_count);
  if (Text* offer = medal_txt.Get()) {
    switch (DataManager::test_language) {
      case kLanguageChinese:
        offer->text = "觀看影片就能讓獲得的獎牌加倍。";
        break;
      case kLanguageEnglish:
        offer->text = "Watch a video to double your medals.";
        break;
      default:
        offer->text = "動画視聴で獲得メダルを倍にできます。";
        break;
    }
  }
  if (Image* offer_picture = free_img.Get()) {
    // The pictures show 0 to 3 doublings used; a damaged count shows the nearest of them.
    const int shown = std::clamp(used, 0, kDoublingsPerDay);
    const size_t index = static_cast<size_t>(DataManager::test_language == kLanguageEnglish ? shown + kEnglishOfferOffset : shown);
    if (index >= free_sprites.size())
      ThrowStageDataError(*this, "free_sprites has " + std::to_string(free_sprites.size()) + " entries; entry " +
                                     std::to_string(index) + " is needed (0-3 Japanese and Chinese, 5-8 English)");
    offer_picture->sprite = free_sprites[index];
  }
  // Shown even when today's doublings are used up; the button then does nothing.
  if (GameObject* button = ad_bonus_btn.Get()) button->SetActive(true);
}

void StageController::AdBonus() {
  SaveStore& save = engine().save();
  const int used = LoadIntOr(save, save_keys::kDailyAdBaiCoin, 0);
  if (HasDayChanged(save, save_keys::kDailyAdBaiCoinCheck, ClockOf(engine()))) {
    save.SaveInt(save_keys::kDailyAdBaiCoin, 0);
  } else if (used >= kDoublingsPerDay) {
    return;
  }
  AdManager* ads = AdManager::Instance();
  if (!ads) return;
  engine().trace().Emit("doubling_requested");
  Handle<StageController> self(this);
  ads->RequestMovie(
      [self] {
        if (StageController* stage = self.Get()) stage->GetCoinAd();
      },
      [] { CloseLoadingOverlay(); });
}

void StageController::GetCoinAd() {
  SaveStore& save = engine().save();
  save.SaveInt(save_keys::kDailyAdBaiCoin, LoadIntOr(save, save_keys::kDailyAdBaiCoin, 0) + 1);
  save.SaveString(save_keys::kDailyAdBaiCoinCheck, DateText(ClockOf(engine())));
  CloseLoadingOverlay();
  save.SaveInt(save_keys::kCoin, LoadIntOr(save, save_keys::kCoin, 0) + get_coin_count);
  if (GameObject* button = ad_bonus_btn.Get()) button->SetActive(false);
  MedalResultWidget().text = MedalResultText(2 * get_coin_count);
  engine().trace().Emit("doubling_granted", {{"amount", get_coin_count}});
}

// ---------------------------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------------------------

void StageController::HintOpen() {
  AdManager* ads = AdManager::Instance();
  if (!ads) return;
  Handle<StageController> self(this);
  ads->RequestMovie(
      [self] {
        if (StageController* stage = self.Get()) stage->HintReward();
      },
      [] { CloseLoadingOverlay(); });
}

void StageController::HintReward() {
  CloseLoadingOverlay();
  ObjectAt(hint_objs, 0, "hint_objs").SetActive(true);
  Image* picture = hint_img.Get();
  if (!picture) ThrowStageDataError(*this, "hint_img names no Image");
  GameObject& text_object = ObjectAt(hint_objs, 1, "hint_objs");
  Text* text = TextOf(text_object);
  if (!text) ThrowStageDataError(*this, "hint_objs[1] (" + text_object.Path() + ") has no Text");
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
