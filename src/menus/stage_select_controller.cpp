/*
 * Runs the stage select screen from saved progress. OnStart stores the stage count, works out the
 * page from the cleared list and draws it, then handles the one-time announcement. StageMove
 * changes now_stage_list and redraws through SetStageList, which reads the cleared stages from the
 * save each time. GoStage turns page and button into a stage number, leaves it in GameState and
 * changes scene.
 */
#include "menus/stage_select_controller.h"

#include <algorithm>

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/device/web_page_opener.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_save.h"

namespace pb {

void StageSelectController::Describe(TypeInfo<StageSelectController>& t) {
  t.Field("total_stage_count", &StageSelectController::total_stage_count)
      .Field("stage_images", &StageSelectController::stage_images)
      .Field("info_url", &StageSelectController::info_url)
      .Field("sound_btn", &StageSelectController::sound_btn)
      .Field("sound_img", &StageSelectController::sound_img)
      .Field("stages_parent", &StageSelectController::stages_parent)
      .Field("after_clear", &StageSelectController::after_clear)
      .Field("bonus", &StageSelectController::bonus)
      .Field("stage_text", &StageSelectController::stage_text)
      .Field("gengo_img", &StageSelectController::gengo_img)
      .Field("gengo_sps", &StageSelectController::gengo_sps)
      .Operation("StageMove", &StageSelectController::StageMove)
      .Operation("GoStage", &StageSelectController::GoStage)
      .Operation("SoundOnOff", &StageSelectController::SoundOnOff)
      .Operation("Gengo", &StageSelectController::Gengo)
      .Operation("InfoLink", &StageSelectController::InfoLink)
      .Operation("GoOpEd", &StageSelectController::GoOpEd, ValueKind::kSceneName)
      .Operation("SetStageList", &StageSelectController::SetStageList);
}

void StageSelectController::OnStart() {
  SaveStore& save = engine().save();
  ShowLanguagePicture(gengo_img.Get(), gengo_sps, GameState::Of(*this).test_language);
  PlayMusic(*this, kMenuBgm);
  // Set before PageCount is used below, because PageCount divides this shared value.
  GameState::Of(*this).stage_count = total_stage_count;
  ShowSoundPicture(engine(), sound_btn.Get(), sound_img);

  // With 24 stages and six buttons, 6 cleared stages give 6 / 6 = 1, the second page; 24 give 4,
  // held to 3. The outer max keeps the page at 0 if PageCount is 0.
  std::vector<int> cleared = LoadIntArrayOr(save, save_keys::kClearStage);
  // The page that holds the next stage to play; the last page once every stage is cleared (a list
  // longer than the stage count also lands there instead of past the end).
  now_stage_list = std::max(0, std::min(static_cast<int>(cleared.size() / ButtonCount()), PageCount() - 1));
  SetStageList();

  if (after_clear) after_clear->SetActive(static_cast<int>(cleared.size()) == GameState::Of(*this).stage_count);

  // The key has three cases: absent means no announcement is due, 0 means it is due, and 1 means
  // it has been shown.
  if (save.HasKey(save_keys::kEnding) && save.LoadInt(save_keys::kEnding) == 0) {
    // Marked as shown before anything opens, so the next start of this scene skips the block.
    save.SaveInt(save_keys::kEnding, 1);
    // Only a save without a coin entry receives the medals; an existing amount, even 0, is kept.
    if (!save.HasKey(save_keys::kCoin)) save.SaveInt(save_keys::kCoin, kBonusMedals);
    if (bonus) bonus->SetActive(true);
    engine().trace().Emit("announcement");
    PlaySoundEffect(*this, kAnnouncementSe);
  }

  if (DialogManager* dialogs = Find<DialogManager>(*this)) dialogs->Loading(false);
}

// Both checks protect the callers, which dereference stages_parent or divide by the result.
size_t StageSelectController::ButtonCount() const {
  if (!stages_parent) ThrowDataError(*this, "stages_parent is not set");
  if (stages_parent->ChildCount() == 0) ThrowDataError(*this, "stages_parent has no stage buttons");
  return stages_parent->ChildCount();
}

// 24 stages over six buttons make 4 pages. The cast keeps the division in signed int.
int StageSelectController::PageCount() const { return GameState::Of(*this).stage_count / static_cast<int>(ButtonCount()); }

void StageSelectController::SetStageList() {
  if (stage_text) stage_text->text = std::to_string(now_stage_list + 1) + "/" + std::to_string(PageCount());
  std::vector<int> cleared = LoadIntArrayOr(engine().save(), save_keys::kClearStage);
  for (size_t i = 0; i < ButtonCount(); ++i) {
    GameObject& child = *stages_parent->Child(i);
    // n counts stages from 0: page index 1 and button index 2 give 1 * 6 + 2 = 8, shown as STAGE9.
    int n = now_stage_list * kStagesPerPage + static_cast<int>(i);
    Image* picture = child.GetComponent<Image>();
    Text* label = child.GetComponentInChildren<Text>(true);
    GameObject* mark = child.Child(1);
    Button* button = child.GetComponent<Button>();
    // All four parts are checked before the button is changed, so a badly built one stops with its
    // path in the message.
    if (!picture || !label || !mark || !button)
      ThrowDataError(*this, "stage button \"" + child.Path() + "\" needs an Image, a Text, a second child (the cleared mark) and a Button");
    if (n < 0 || static_cast<size_t>(n) >= stage_images.size())
      ThrowDataError(*this, "stage_images has no picture for stage " + std::to_string(n + 1));
    picture->sprite = stage_images[n];
    label->text = "STAGE" + std::to_string(n + 1);
    // The cleared list holds stage numbers from 1, so n + 1 is this stage and n the one before it.
    // For STAGE9 the mark looks for 9 and the button for 8; STAGE1 has no predecessor and is open
    // from the start.
    mark->SetActive(Contains(cleared, n + 1));
    button->interactable = n == 0 || Contains(cleared, n);
  }
  engine().trace().Emit("page", {{"scene", game_object().scene() ? game_object().scene()->name() : ""}, {"page", now_stage_list + 1}});
}

void StageSelectController::StageMove(int i) {
  int target = now_stage_list + i;
  // With 4 pages, target 3 passes because 3 + 1 = 4, while 4 and -1 return without a redraw or a
  // trace.
  if (target < 0 || target + 1 > PageCount()) return;
  now_stage_list = target;
  SetStageList();
}

void StageSelectController::GoStage(int s) {
  // A second press during the scene change would otherwise replace now_stage and start another
  // load. Nothing in this class clears the flag.
  if (scene_load) return;
  scene_load = true;
  // s counts from 1, so no + 1 is needed here: page index 1 and s = 3 give 9, matching the label
  // STAGE9.
  GameState::Of(*this).now_stage = now_stage_list * kStagesPerPage + s;
  engine().trace().Emit("stage_start", {{"stage", GameState::Of(*this).now_stage}});
  GoSceneFrom(*this, "Stage" + std::to_string(GameState::Of(*this).now_stage));
}

void StageSelectController::SoundOnOff() {
  ToggleSound(engine());
  // Called after the toggle so that the picture shows the new state.
  ShowSoundPicture(engine(), sound_btn.Get(), sound_img);
}

void StageSelectController::Gengo() {
  SwitchLanguage(engine(), gengo_img.Get(), gengo_sps);
  // Must follow SwitchLanguage, since each Apply reads the language that it stores.
  ShowLanguageAgain(*this);
}

void StageSelectController::InfoLink() {
  // The setting is kept in info_url, so later presses do not look it up again. It is fetched even
  // when there is no page opener.
  if (info_url.empty()) info_url = InfoUrlSetting(engine().resources());
  if (WebPageOpener* web = engine().platform().web) web->Open(info_url);
}

void StageSelectController::GoOpEd(std::string s) { GoSceneFrom(*this, s); }

}  // namespace pb
