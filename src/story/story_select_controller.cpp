/*
 * Runs the two views of the scene: pages of character cards and the episode list of one character.
 * Both are rebuilt from the save store each time they are shown, so medals, cleared stages and
 * purchase counts are never kept in members. StorySelectStart is the centre of the episode side:
 * it expects gallery_num to be set, derives the save key that PurchaseStory and Buy use, and
 * decides which buttons can be pressed. A purchase goes from PurchaseStory through a dialog to
 * Buy, which writes the save and calls StorySelectStart again. Leaving for an episode records the
 * character in GameState, and StartSetUp uses that to reopen the list.
 */
#include "story/story_select_controller.h"

#include <algorithm>

#include "platform/analytics/analytics.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"
#include "services/game_services.h"
#include "story/story_script_reader.h"

namespace pb {
namespace {

constexpr const char* kTextTable = "story_select_text";
// Episode pictures are sprites under this folder: folder + chara_story_image entry + episode.
constexpr const char* kEpisodePictureFolder = "story/episodes/";

// Entry `i` of a per-character list, or nullptr when the scene's lists are shorter.
template <class T>
const T* At(const std::vector<T>& list, int i) {
  // The sign is tested before the cast because callers pass gallery_num - 1, which is -1 while no
  // character is selected; cast to size_t it would become a huge index.
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

// Accepts a null object and an object without a Button, so callers can pass on a child without
// testing it first.
void SetInteractable(GameObject* object, bool is_interactable) {
  if (!object) return;
  if (Button* button = object->GetComponent<Button>()) button->interactable = is_interactable;
}

GameObject* PriceTag(GameObject* slot) { return slot ? slot->Child(1) : nullptr; }

}  // namespace

void StorySelectController::PurchaseTexts::Describe(TypeInfo<PurchaseTexts>& t) {
  t.Field("question", &PurchaseTexts::question)
      .Field("buy", &PurchaseTexts::buy)
      .Field("cancel", &PurchaseTexts::cancel)
      .Field("short_of_medals", &PurchaseTexts::short_of_medals)
      .Field("bought", &PurchaseTexts::bought)
      .Field("close", &PurchaseTexts::close);
}

// Only the scene configuration is registered. The run-time members now_stage_list, gallery_num and
// key are left out, since StartSetUp and StorySelectStart set them.
void StorySelectController::Describe(TypeInfo<StorySelectController>& t) {
  t.Field("stage_images", &StorySelectController::stage_images)
      .Field("stage_conditions", &StorySelectController::stage_conditions)
      .Field("charas_parent", &StorySelectController::charas_parent)
      .Field("stage_text", &StorySelectController::stage_text)
      .Field("s_objs", &StorySelectController::s_objs)
      .Field("banner_img", &StorySelectController::banner_img)
      .Field("bannaer_images", &StorySelectController::bannaer_images)
      .Field("bannaer_images_ch", &StorySelectController::bannaer_images_ch)
      .Field("bannaer_images_en", &StorySelectController::bannaer_images_en)
      .Field("chara_story_count", &StorySelectController::chara_story_count)
      .Field("chara_story_image", &StorySelectController::chara_story_image)
      .Field("stages_parent", &StorySelectController::stages_parent)
      .Field("coin_txt", &StorySelectController::coin_txt)
      .Field("coin_txt2", &StorySelectController::coin_txt2)
      .Field("free_medal", &StorySelectController::free_medal)
      .Field("card_names", &StorySelectController::card_names)
      .Field("banner_txt", &StorySelectController::banner_txt)
      .Field("banner_texts", &StorySelectController::banner_texts)
      .Field("episode_titles", &StorySelectController::episode_titles)
      .Field("purchase_texts", &StorySelectController::purchase_texts)
      .Operation("SetStageList", &StorySelectController::SetStageList)
      .Operation("StageMove", &StorySelectController::StageMove)
      .Operation("StorySelectOpen", &StorySelectController::StorySelectOpen)
      .Operation("StorySelectStart", &StorySelectController::StorySelectStart)
      .Operation("PurchaseStory", &StorySelectController::PurchaseStory)
      .Operation("BackTitle", &StorySelectController::BackTitle)
      .Operation("FreeMedal", &StorySelectController::FreeMedal)
      .Operation("GetFreeMedal", &StorySelectController::GetFreeMedal)
      .Operation("GetCoinAd", &StorySelectController::GetCoinAd);
}

void StorySelectController::OnCreate() {
  // Has to be loaded before StartSetUp runs, because SetStageList already translates the card
  // names through it.
  texts_ = MenuTextTable::Load(engine().resources(), kTextTable);
  if (!free_medal) return;
  // The callback is kept by another component and runs later, so it holds a handle and tests it
  // instead of capturing a bare `this`.
  Handle<StorySelectController> self(this);
  free_medal->SetMenuStart([self] {
    if (self) self->StartSetUp();
  });
}

void StorySelectController::OnStart() { StartSetUp(); }

// Puts the scene back to page 0 of the character list. When it runs again after a free medal, an
// open episode list is closed too, because story_select_chara is -1 by then.
void StorySelectController::StartSetUp() {
  ShowCoins();
  PlayMusic(*this, kMenuBgm);
  if (const auto* list = At(s_objs, 0); list && *list) (*list)->SetActive(true);
  if (const auto* episodes = At(s_objs, 1); episodes && *episodes) (*episodes)->SetActive(false);
  now_stage_list = 0;
  SetStageList();
  // Set by PurchaseStory on the way to an episode. It is used once and put back to -1, so the next
  // set-up stays on the character list. This comes after the list view is switched on, since
  // StorySelectStart swaps the two views.
  if (GameState::Of(*this).story_select_chara != -1) {
    gallery_num = GameState::Of(*this).story_select_chara;
    StorySelectStart();
    GameState::Of(*this).story_select_chara = -1;
  }
}

// Reads the balance from the save on each call, a missing entry counting as 0, so it must be
// called again after the balance changes.
void StorySelectController::ShowCoins() const {
  const std::string coins = std::to_string(LoadIntOr(engine().save(), save_keys::kCoin, 0));
  if (coin_txt) coin_txt->text = coins;
  if (coin_txt2) coin_txt2->text = coins;
}

std::vector<int> StorySelectController::ClearedStages() const {
  return LoadIntArrayOr(engine().save(), save_keys::kClearStage);
}

void StorySelectController::SetStageList() {
  GameObject* parent = charas_parent.Get();
  const int slots = parent && parent->ChildCount() > 0 ? static_cast<int>(parent->ChildCount()) : kSlotsPerPage;
  // Division rounded up: six characters in four slots give 5 / 4 + 1 = 2 pages. With no
  // characters, -1 / 4 truncates to 0 and the indicator still reads "1/1".
  const int pages = (CharacterCount() - 1) / slots + 1;
  if (stage_text) stage_text->text = std::to_string(now_stage_list + 1) + "/" + std::to_string(pages);
  if (!parent) return;
  const std::vector<int> cleared = ClearedStages();
  for (int k = 0; k < kSlotsPerPage; ++k) {
    GameObject* slot = parent->Child(static_cast<size_t>(k));
    if (!slot) continue;
    // Zero-based character index. On page 1, slot 2 is character 6; with six characters that slot
    // is hidden, while slots 0 and 1 show characters 4 and 5.
    const int c = now_stage_list * kSlotsPerPage + k;
    if (c >= CharacterCount()) {
      slot->SetActive(false);
      continue;
    }
    // Needed when turning back from a shorter last page, which switched its unused slots off.
    slot->SetActive(true);
    // Indexed directly because c is below the length of stage_images, which is the character
    // count. The other lists may be shorter and go through At.
    if (Image* image = slot->GetComponent<Image>()) image->sprite = stage_images[static_cast<size_t>(c)];
    if (Text* text = slot->GetComponentInChildren<Text>(true)) {
      const std::string* name = At(card_names, c);
      text->text = name ? Translated(*name) : std::string();
    }
    // A card stays locked when its condition is missing or is not a number. "0" opens it at once,
    // and "12" opens it when 12 is among the cleared stages.
    const std::string* condition = At(stage_conditions, c);
    bool is_open = false;
    if (condition && *condition == "0") {
      is_open = true;
    } else if (condition) {
      const std::optional<int32_t> stage = ParseStoryNumber(*condition);
      is_open = stage && std::find(cleared.begin(), cleared.end(), *stage) != cleared.end();
    }
    SetInteractable(slot, is_open);
  }
}

void StorySelectController::StageMove(int i) {
  GameObject* parent = charas_parent.Get();
  const int slots = parent && parent->ChildCount() > 0 ? static_cast<int>(parent->ChildCount()) : kSlotsPerPage;
  const int pages = (CharacterCount() - 1) / slots + 1;
  const int a = now_stage_list + i;
  // A step past either end is ignored and the page stays: with two pages, moving by 1 from page 1
  // gives a = 2, and 3 > 2 returns.
  if (a < 0 || a + 1 > pages) return;
  now_stage_list = a;
  SetStageList();
}

void StorySelectController::StorySelectOpen(int num) {
  // The result counts from 1 over all pages: slot 2 on page 1 is character 2 + 1 * 4 = 6. The
  // per-character lists are therefore read at gallery_num - 1.
  gallery_num = num + now_stage_list * kSlotsPerPage;
  StorySelectStart();
}

void StorySelectController::StorySelectStart() {
  const int g = gallery_num;
  const int* count = At(chara_story_count, g - 1);
  // A character without an entry has no episodes, so the loop below switches every slot off.
  const int n = count ? *count : 0;
  ShowCoins();
  if (const auto* episodes = At(s_objs, 1); episodes && *episodes) (*episodes)->SetActive(true);
  if (const auto* list = At(s_objs, 0); list && *list) (*list)->SetActive(false);
  if (banner_img) {
    const std::vector<SpriteRef>* banners = &bannaer_images;
    if (GameState::Of(*this).test_language == kLanguageChinese) banners = &bannaer_images_ch;
    if (GameState::Of(*this).test_language == kLanguageEnglish) banners = &bannaer_images_en;
    const SpriteRef* banner = At(*banners, g - 1);
    // A language list that is too short gives an empty picture; it does not fall back to the
    // default list.
    banner_img->sprite = banner ? *banner : SpriteRef{};
  }
  if (banner_txt) {
    const std::string* caption = At(banner_texts, g - 1);
    banner_txt->text = caption ? Translated(*caption) : std::string();
  }
  const std::vector<std::string>* titles = At(episode_titles, g - 1);
  // Set before the early return below, because PurchaseStory and Buy read and write the count
  // under this key.
  key = save_keys::PurchaseStoryKey(g);
  const int bought = LoadIntOr(engine().save(), key, 0);
  GameObject* parent = stages_parent.Get();
  if (!parent) return;
  const std::string* picture_prefix = At(chara_story_image, g - 1);
  const size_t slot_count = parent->ChildCount();
  for (size_t i = 0; i < slot_count; ++i) {
    GameObject* slot = parent->Child(i);
    if (static_cast<int>(i) < n) {
      slot->SetActive(true);
      if (Image* image = slot->GetComponent<Image>()) {
        const std::string path =
            kEpisodePictureFolder + (picture_prefix ? *picture_prefix : std::string()) + std::to_string(i + 1);
        // Episode numbers in the path start at 1, so slot 2 with prefix "a" looks for
        // "story/episodes/a3". Without such a sprite the picture is cleared, which also removes
        // the one of the character shown before.
        image->sprite = engine().resources().FindSprite(path) ? SpriteRef{path} : SpriteRef{};
      }
      if (GameObject* title = slot->Child(2)) {
        if (Text* text = title->GetComponentInChildren<Text>(true)) {
          const std::string* episode_title = titles ? At(*titles, static_cast<int>(i)) : nullptr;
          text->text = episode_title ? Translated(*episode_title) : std::string();
        }
      }
      if (GameObject* tag = PriceTag(slot)) {
        tag->SetActive(true);
        if (Text* price = tag->GetComponentInChildren<Text>(true))
          price->text = i < story_cost.size() ? std::to_string(story_cost[i]) : std::string();
      }
      // Every shown slot starts locked and with its price showing; the steps after the loop open
      // what the player may use.
      SetInteractable(slot, false);
    } else {
      // Slots past this character's episodes go off altogether: left on, they would keep the
      // picture and button state of the character opened before.
      if (GameObject* tag = PriceTag(slot)) tag->SetActive(false);
      slot->SetActive(false);
    }
  }
  SetInteractable(parent->Child(0), true);
  // Episodes are bought in order, so a count of 2 means episodes 1 and 2. With five episodes,
  // slots 0 and 1 lose their price tags, and slots 0 to 2 can be pressed, slot 2 being the next
  // one for sale. The test against n keeps the button after the last episode off.
  for (int i = 0; i < bought && static_cast<size_t>(i) < slot_count; ++i) {
    if (GameObject* tag = PriceTag(parent->Child(static_cast<size_t>(i)))) tag->SetActive(false);
    if (i + 1 < n) SetInteractable(parent->Child(static_cast<size_t>(i) + 1), true);
  }
  // Must come last, since it overrides the steps above: below the required number of cleared
  // stages even bought episodes are locked, and no prices are shown.
  if (ClearedStages().size() < static_cast<size_t>(kStagesForStories)) {
    for (size_t i = 0; i < slot_count; ++i) {
      if (GameObject* tag = PriceTag(parent->Child(i))) tag->SetActive(false);
      SetInteractable(parent->Child(i), false);
    }
  }
}

// `s` counts from 1. An unbought `s` is expected to be the next in order, the only unbought slot
// StorySelectStart leaves enabled, because Buy adds one to the count instead of storing `s`.
void StorySelectController::PurchaseStory(int s) {
  const int g = gallery_num;
  const int* count = At(chara_story_count, g - 1);
  if (s < 1 || !count || s > *count) return;
  SaveStore& save = engine().save();
  if (save.HasKey(key)) {
    const int bought = LoadIntOr(save, key, 0);
    if (bought >= 1 && s <= bought) {
      // Both values are written before the scene changes: now_story for the episode,
      // story_select_chara for the way back to this list.
      GameState::Of(*this).story_select_chara = g;
      GameState::Of(*this).now_story = s;
      GoScene("Story");
      return;
    }
  }
  DialogManager* dialogs = Find<DialogManager>(*this);
  if (!dialogs) return;
  Handle<StorySelectController> self(this);
  // The answer arrives later, so the callback tests the handle before buying. The engine is
  // captured separately so that the cancel sound does not depend on this component. Result 0 is
  // the buy button.
  dialogs->ShowDialog(Translated(purchase_texts.question), Translated(purchase_texts.buy), Translated(purchase_texts.cancel), [self, s, &engine = engine()](int result) {
    if (result != 0) {
      PlaySoundEffect(engine, kCancelSe);
      return;
    }
    if (self) self->Buy(s);
  });
}

void StorySelectController::Buy(int s) {
  SaveStore& save = engine().save();
  // The balance is read when the player confirms, not when the question is asked. Having exactly
  // the price is enough.
  const int medals = LoadIntOr(save, save_keys::kCoin, 0);
  // `s` counts from 1 and the table from 0, so episode 3 costs story_cost[2] = 100. PurchaseStory
  // has already turned away values below 1.
  const int price = static_cast<size_t>(s - 1) < story_cost.size() ? story_cost[static_cast<size_t>(s - 1)] : 0;
  DialogManager* dialogs = Find<DialogManager>(*this);
  if (medals < price) {
    PlaySoundEffect(*this, kShortOfMedalsSe);
    if (dialogs) dialogs->ShowDialog(Translated(purchase_texts.short_of_medals), Translated(purchase_texts.close), "", [&engine = engine()](int) { PlaySoundEffect(engine, kCloseSe); });
    return;
  }
  const int g = gallery_num;
  save.SaveInt(save_keys::kCoin, medals - price);
  save.SaveInt(key, LoadIntOr(save, key, 0) + 1);
  const std::string* picture_prefix = At(chara_story_image, g - 1);
  if (Analytics* analytics = engine().platform().analytics)
    analytics->LogEvent("StoryPurchase_" + (picture_prefix ? *picture_prefix : std::string()) + std::to_string(s));
  engine().trace().Emit("purchase", {{"chara", g}, {"episode", s}, {"price", price}});
  // Runs after both saves, because it rereads them to show the new balance, remove the price tag
  // and open the next episode.
  StorySelectStart();
  PlaySoundEffect(*this, kBoughtSe);
  if (dialogs) dialogs->ShowDialog(Translated(purchase_texts.bought), Translated(purchase_texts.close), "", [&engine = engine()](int) { PlaySoundEffect(engine, kCloseSe); });
}

std::string StorySelectController::Translated(const std::string& japanese) const {
  return texts_.Translate(japanese, GameState::Of(*this).test_language);
}

void StorySelectController::BackTitle() { GoScene("Title"); }

void StorySelectController::GoScene(const std::string& scene) {
  GoSceneFrom(*this, scene);
}

void StorySelectController::FreeMedal() {
  if (free_medal) free_medal->FreeMedal();
}

void StorySelectController::GetFreeMedal() {
  if (free_medal) free_medal->GetFreeMedal();
}

void StorySelectController::GetCoinAd() {
  if (free_medal) free_medal->GetCoinAd();
}

}  // namespace pb
