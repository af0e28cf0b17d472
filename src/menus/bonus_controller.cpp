/*
 * Sets up the bonus menu when its scene starts and answers its controls. OnStart brings the
 * pictures and music in line with the current settings, then decides from the save whether the
 * extra content shows. The operations bound in Describe either change a setting and refresh its
 * picture, or load another scene. The stage total passes through GameState.
 */
#include "menus/bonus_controller.h"

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/device/web_page_opener.h"
#include "platform/engine/engine.h"
#include "services/data_manager.h"
#include "services/game_save.h"

namespace pb {

void BonusController::Describe(TypeInfo<BonusController>& t) {
  t.Field("total_stage_count", &BonusController::total_stage_count)
      .Field("info_url", &BonusController::info_url)
      .Field("sound_btn", &BonusController::sound_btn)
      .Field("sound_img", &BonusController::sound_img)
      .Field("after_clear", &BonusController::after_clear)
      .Field("gengo_img", &BonusController::gengo_img)
      .Field("gengo_sps", &BonusController::gengo_sps)
      .Operation("SoundOnOff", &BonusController::SoundOnOff)
      .Operation("Gengo", &BonusController::Gengo)
      .Operation("InfoLink", &BonusController::InfoLink)
      .Operation("GoOpEd", &BonusController::GoOpEd, ValueKind::kSceneName)
      .Operation("GoStage", &BonusController::GoStage);
}

void BonusController::OnStart() {
  SaveStore& save = engine().save();
  ShowLanguagePicture(gengo_img.Get(), gengo_sps, GameState::Of(*this).test_language);
  PlayMusic(*this, kMenuBgm);
  // Must come before the comparison below, which reads the total back from GameState and not from
  // the field.
  GameState::Of(*this).stage_count = total_stage_count;
  ShowSoundPicture(engine(), sound_btn.Get(), sound_img);
  size_t cleared = LoadIntArrayOr(save, save_keys::kClearStage).size();
  // The match is exact: with a total of 20, a saved list of 20 entries turns the object on, while
  // 19 or 21 turn it off.
  if (after_clear) after_clear->SetActive(static_cast<int>(cleared) == GameState::Of(*this).stage_count);
}

void BonusController::SoundOnOff() {
  ToggleSound(engine());
  ShowSoundPicture(engine(), sound_btn.Get(), sound_img);
}

void BonusController::Gengo() {
  SwitchLanguage(engine(), gengo_img.Get(), gengo_sps);
  ShowLanguageAgain(*this);
}

void BonusController::InfoLink() {
  // The setting is kept in the field, so later calls skip the lookup unless it came back empty.
  if (info_url.empty()) info_url = InfoUrlSetting(engine().resources());
  if (WebPageOpener* web = engine().platform().web) web->Open(info_url);
}

void BonusController::GoOpEd(std::string s) { GoSceneFrom(*this, s); }

void BonusController::GoStage(int /*s*/) { GoSceneFrom(*this, "Stage" + std::to_string(GameState::Of(*this).now_stage)); }

}  // namespace pb
