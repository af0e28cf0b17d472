/*
 * Runs a capped daily reward: opening the panel draws it from the save, a watch request that
 * passes the daily limit goes to the ad manager, and the reward callback pays and redraws. The
 * claim count and the medal total live in the save store, not in the panel, so each redraw reads
 * them again and a payment has to be saved before it.
 */
#include "services/daily_free_medal.h"

#include "platform/device/clock.h"
#include "platform/engine/engine.h"
#include "services/ad_manager.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/daily_counter.h"
#include "services/game_save.h"
#include "services/game_services.h"

namespace pb {
void DailyFreeMedal::Describe(TypeInfo<DailyFreeMedal>& t) {
  t.Field("bonus", &DailyFreeMedal::bonus)
      .Field("free_img", &DailyFreeMedal::free_img)
      .Field("free_sprites", &DailyFreeMedal::free_sprites)
      .Field("coin_txt", &DailyFreeMedal::coin_txt)
      .Field("getpop", &DailyFreeMedal::getpop)
      .Field("reruns_menu_start", &DailyFreeMedal::reruns_menu_start)
      .Operation("FreeMedal", &DailyFreeMedal::FreeMedal)
      .Operation("GetFreeMedal", &DailyFreeMedal::GetFreeMedal)
      .Operation("GetCoinAd", &DailyFreeMedal::GetCoinAd);
}

DailyCounter DailyFreeMedal::Claims() const {
  return DailyCounter(engine().save(), ClockOf(engine()), save_keys::kDailyFreeMedal, save_keys::kFreeMedalDailyCheck);
}

int DailyFreeMedal::TodayClaims() { return Claims().Today(); }

void DailyFreeMedal::FreeMedal() {
  if (bonus) bonus->SetActive(true);
  const int count = TodayClaims();
  // With 3 claims used the index is 3, or 3 + 6 = 9 in English; an index outside the list leaves
  // the picture as it was.
  const int picture = GameState::Of(*this).test_language == kLanguageEnglish ? count + kEnglishPictureOffset : count;
  if (free_img && picture >= 0 && static_cast<size_t>(picture) < free_sprites.size()) {
    free_img->sprite = free_sprites[static_cast<size_t>(picture)];
  }
  if (coin_txt) coin_txt->text = std::to_string(LoadIntOr(engine().save(), save_keys::kCoin, 0));
}

void DailyFreeMedal::GetFreeMedal() {
  if (TodayClaims() >= kClaimsPerDay) return;
  AdManager* ads = Find<AdManager>(*this);
  if (!ads) return;
  // The panel may be destroyed before the ad manager answers, so the reward callback holds a
  // handle that then reads empty. The other callback needs only the engine and can clear the
  // overlay without the panel.
  Handle<DailyFreeMedal> self(this);
  ads->RequestMovie(
      [self] {
        if (self) self->GetCoinAd();
      },
      [&engine = engine()] {
        if (DialogManager* dialogs = Find<DialogManager>(engine)) dialogs->Loading(false);
      });
}

void DailyFreeMedal::GetCoinAd() {
  SaveStore& save = engine().save();
  const int count = Claims().Add();
  if (DialogManager* dialogs = Find<DialogManager>(*this)) dialogs->Loading(false);
  // A total of 250 becomes 350, stored before FreeMedal reads it back for coin_txt.
  save.SaveInt(save_keys::kCoin, LoadIntOr(save, save_keys::kCoin, 0) + kMedalsPerClaim);
  engine().trace().Emit("free_medal", {{"count", count}});
  if (reruns_menu_start && menu_start_) menu_start_();
  FreeMedal();
  if (getpop) getpop->SetActive(true);
}

}  // namespace pb
