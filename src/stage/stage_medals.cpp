/*
 * Places, pays and doubles a stage's daily medal, keeping the attempt's worth, kind and picked-up
 * flag in the controller's fields and the day's lists and balance in the save. SetUpFirstHalf must
 * run before SetUpSecondHalf, which decides eligibility and rarity from the list of credited
 * stages the first half leaves behind. A tap reaches Pick through the controller; PayOut then
 * credits the medal and shows the doubling offer, and the video's reward comes back through the
 * controller to GrantDoubling, which pays the same worth again.
 */
#include "stage/stage_medals.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "services/ad_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "services/game_services.h"
#include "services/game_state.h"
#include "stage/stage_controller.h"

namespace pb {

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

// The table, read once a session.
struct MedalTexts {
  std::optional<MenuTextTable> table;
};

// The six stages of the group of `stage`; none for a number outside 1 to 24.
std::vector<int> GroupOf(int stage) {
  if (stage < 1 || stage > kStagesInGame) return {};
  // Integer division finds the group's first stage: for stage 8, (8 - 1) / 6 * 6 + 1 = 7, so the
  // group is 7 to 12.
  const int first = (stage - 1) / kStagesPerGroup * kStagesPerGroup + 1;
  std::vector<int> group;
  for (int s = first; s < first + kStagesPerGroup; ++s) group.push_back(s);
  return group;
}

// Used both when a doubling is granted and as the second callback of the video request, so the
// overlay is closed on either path.
void CloseLoadingOverlay(Engine& engine) {
  if (DialogManager* dialogs = Find<DialogManager>(engine)) dialogs->Loading(false);
}

// A Text on the object itself wins over one below it; null when neither exists.
Text* TextOf(GameObject& object) {
  if (Text* text = object.GetComponent<Text>()) return text;
  return object.GetComponentInChildren<Text>(true);
}

}  // namespace

// Translation comes first because the table's key contains the mark itself. Only the first mark is
// replaced, and a translation without one is shown without a number.
std::string StageMedals::ResultText(const MenuTextTable& table, int amount, int language) {
  std::string text = table.Translate(kResultText, language);
  if (size_t at = text.find(kCountMark); at != std::string::npos) text.replace(at, kCountMark.size(), std::to_string(amount));
  return text;
}

const MenuTextTable& StageMedals::Texts() const {
  // The table sits in the session, not in this object, so later stages reuse what the first call
  // loaded.
  std::optional<MenuTextTable>& table = stage_.engine().session().Get<MedalTexts>().table;
  if (!table) table = MenuTextTable::Load(stage_.engine().resources(), kTextTable);
  return *table;
}

DailyCounter StageMedals::Doublings() const {
  return DailyCounter(stage_.engine().save(), ClockOf(stage_.engine()), save_keys::kDailyAdBaiCoin,
                      save_keys::kDailyAdBaiCoinCheck);
}

// Relies on ThrowDataError not returning, since the panel and its Text are dereferenced right
// after the checks.
Text& StageMedals::ResultWidget() const {
  GameObject* panel = stage_.medal.Get();
  if (!panel) ThrowDataError(stage_, "medal names no object");
  Text* text = TextOf(*panel);
  if (!text) ThrowDataError(stage_, "medal (" + panel->Path() + ") has no Text on it or below it");
  return *text;
}

void StageMedals::SetUpFirstHalf() {
  Engine& engine = stage_.engine();
  SaveStore& save = engine.save();
  // All places go dark first, so at most the one chosen by the second half is lit, and none if
  // that half returns early.
  for (const auto& place : stage_.coins)
    if (GameObject* object = place.Get()) object->SetActive(false);

  DailyCounter medals(save, ClockOf(engine), save_keys::kDailyCoin, save_keys::kDailyCheck);
  today_coins_ = LoadIntArrayOr(save, save_keys::kDailyCoin);
  stage_.daily_coin = static_cast<int>(today_coins_.size());
  // The member and the saved lists are emptied together: the second half reads credited stages
  // from the member but rare ones from the save, and yesterday's entries in either would distort
  // today's chance and worth.
  if (medals.HasDayChanged()) {
    today_coins_.clear();
    stage_.daily_coin = 0;
    save.SaveIntArray(save_keys::kDailyCoin, {});
    save.SaveIntArray(save_keys::kRareDailyCoin, {});
  }
  // Until the first medal of the day is credited the stamp follows every stage start.
  if (stage_.daily_coin == 0) medals.Stamp();
}

void StageMedals::SetUpSecondHalf() {
  if (stage_.coins.empty()) return;
  Engine& engine = stage_.engine();
  SaveStore& save = engine.save();
  const int stage = GameState::Of(engine).now_stage;

  // The place is drawn before eligibility is known, so `coin` is set even in an attempt that
  // offers no medal.
  const int place = engine.random().Range(0, static_cast<int>(stage_.coins.size()));
  stage_.coin = stage_.coins[static_cast<size_t>(place)];
  GameObject& medal_place = stage_.ObjectAt(stage_.coins, static_cast<size_t>(place), "coins");

  // A medal needs exactly 24 entries in the cleared list and no credit for this stage today.
  if (LoadIntArrayOr(save, save_keys::kClearStage).size() != kStagesInGame || Contains(today_coins_, stage)) {
    medal_place.SetActive(false);
    return;
  }

  // A reference to the controller's field, which PayOut reads later. It starts true so that five
  // credited neighbours, which skip the draw below, leave the medal rare.
  bool& rare_medal = stage_.rare_medal;
  rare_medal = true;
  const std::vector<int> rare_today = LoadIntArrayOr(save, save_keys::kRareDailyCoin);
  const std::vector<int> group = GroupOf(stage);
  const bool has_group_rare = std::any_of(rare_today.begin(), rare_today.end(), [&](int s) { return Contains(group, s); });
  if (has_group_rare) {
    rare_medal = false;
  } else {
    // This stage cannot be among those counted, as a credited stage has already returned above.
    // With two others credited, the draw must fall below 15.
    const auto credited = std::count_if(group.begin(), group.end(), [&](int s) { return Contains(today_coins_, s); });
    if (credited < static_cast<long>(std::size(kRareChance)))
      rare_medal = engine.random().Range(0, 100) < kRareChance[credited];
  }

  Image* picture = medal_place.GetComponent<Image>();
  if (!picture) ThrowDataError(stage_, "coins[" + std::to_string(place) + "] (" + medal_place.Path() + ") has no Image");
  const size_t kind = rare_medal ? 1 : 0;
  if (kind >= stage_.medal_sprite.size())
    ThrowDataError(stage_, "medal_sprite needs two pictures (plain medal, rare medal)");
  if (rare_medal) {
    // At most three rare medals can be credited before this one (one per other group); a longer
    // list (a damaged save) keeps the top worth.
    const size_t m = std::min(rare_today.size(), std::size(kRareMedalWorth) - 1);
    stage_.get_coin_count = kRareMedalWorth[m];
  } else {
    stage_.get_coin_count = kPlainMedalWorth;
  }
  medal_place.SetActive(true);
  picture->sprite = stage_.medal_sprite[kind];

  Button* button = medal_place.GetComponent<Button>();
  if (!button) button = &medal_place.AddComponent<Button>();
  button->transition = false;
  // The listener holds a handle, not a pointer, so a tap after the controller is gone does
  // nothing.
  Handle<StageController> self(&stage_);
  button->AddListener([self] {
    if (StageController* stage_controller = self.Get()) stage_controller->GetCoin();
  });
  engine.trace().Emit("medal_placed", {{"kind", rare_medal ? "rare" : "plain"}, {"worth", stage_.get_coin_count}});
}

void StageMedals::Pick() {
  PlaySoundEffect(stage_, kSeMedalPicked);
  // PayOut does not test this flag itself; its caller has to.
  stage_.get_coin = true;
  if (GameObject* place = stage_.coin.Get()) place->SetActive(false);
  stage_.engine().trace().Emit("medal_picked");
}

void StageMedals::PayOut() {
  // A stage whose clear runs twice still pays its one medal once.
  if (is_paid_) return;
  // Set before anything is saved or switched on, and never reset, so the limit lasts as long as
  // this object.
  is_paid_ = true;
  Engine& engine = stage_.engine();
  SaveStore& save = engine.save();
  const int stage = GameState::Of(engine).now_stage;
  const int language = GameState::Of(engine).test_language;
  save.SaveInt(save_keys::kCoin, LoadIntOr(save, save_keys::kCoin, 0) + stage_.get_coin_count);
  AppendStageNumber(save, save_keys::kDailyCoin, stage);
  // A rare medal enters both lists: the first blocks this stage for today, the second bars further
  // rare medals in the group and raises the next one's worth.
  if (stage_.rare_medal) AppendStageNumber(save, save_keys::kRareDailyCoin, stage);
  engine.trace().Emit("medals_paid", {{"amount", stage_.get_coin_count}});

  if (GameObject* panel = stage_.medal.Get()) panel->SetActive(true);
  const int used = Doublings().Today();

  ResultWidget().text = ResultText(Texts(), stage_.get_coin_count, language);
  if (Text* offer = stage_.medal_txt.Get()) offer->text = Texts().Translate(kDoublingOfferText, language);
  if (Image* offer_picture = stage_.free_img.Get()) {
    // The pictures show 0 to 3 doublings used; a damaged count shows the nearest of them.
    const int shown = std::clamp(used, 0, kDoublingsPerDay);
    // With two doublings used, English takes entry 7 and the other languages entry 2.
    const size_t index = static_cast<size_t>(language == kLanguageEnglish ? shown + kEnglishOfferOffset : shown);
    if (index >= stage_.free_sprites.size())
      ThrowDataError(stage_, "free_sprites has " + std::to_string(stage_.free_sprites.size()) + " entries; entry " +
                                 std::to_string(index) + " is needed (0-3 Japanese and Chinese, 5-8 English)");
    offer_picture->sprite = stage_.free_sprites[index];
  }
  // Shown even when today's doublings are used up; the button then does nothing.
  if (GameObject* button = stage_.ad_bonus_btn.Get()) button->SetActive(true);
}

void StageMedals::RequestDoubling() {
  // The daily limit is tested here, before the video is requested; GrantDoubling counts and pays
  // without testing it.
  if (Doublings().Today() >= kDoublingsPerDay) return;
  AdManager* ads = Find<AdManager>(stage_);
  if (!ads) return;
  stage_.engine().trace().Emit("doubling_requested");
  Handle<StageController> self(&stage_);
  // The reward needs a live controller, while the other callback captures only the engine, so it
  // can close the overlay after the stage is gone.
  ads->RequestMovie(
      [self] {
        if (StageController* stage = self.Get()) stage->GetCoinAd();
      },
      [&engine = stage_.engine()] { CloseLoadingOverlay(engine); });
}

void StageMedals::GrantDoubling() {
  Engine& engine = stage_.engine();
  SaveStore& save = engine.save();
  Doublings().Add();
  CloseLoadingOverlay(engine);
  save.SaveInt(save_keys::kCoin, LoadIntOr(save, save_keys::kCoin, 0) + stage_.get_coin_count);
  if (GameObject* button = stage_.ad_bonus_btn.Get()) button->SetActive(false);
  // For a worth of 50 the balance grows by another 50 and the panel shows 100, while the trace
  // reports only the added 50.
  ResultWidget().text = ResultText(Texts(), 2 * stage_.get_coin_count, GameState::Of(engine).test_language);
  engine.trace().Emit("doubling_granted", {{"amount", stage_.get_coin_count}});
}

}  // namespace pb
