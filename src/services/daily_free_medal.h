#pragma once
// DailyFreeMedal: the free-medal panel shared by the bonus menu and the story select. Each
// rewarded video watched to its reward pays 100 medals ("coin"), at most 5 times a calendar day;
// the count lives under "daily_free_medal" and the time of the last paid claim under
// "free_medal_daily_check". Days are compared by day of the year only (HasDayChanged), and a
// stored time that cannot be read back counts as another day, so the count starts again at 0.
//
// It sits on the root of the prefab "free_medal_panel" (panel and pop-up). The menu that includes
// the prefab wires its own control to FreeMedal; the panel's watch button calls GetFreeMedal.
//
// The one difference between the two menus: with `reruns_menu_start` set, a paid reward runs the
// menu's scene-start set-up (registered by the menu with SetMenuStart) before the panel is
// redrawn. The story select sets it; the bonus menu leaves it off.
//
// Trace: "free_medal" {count} when a reward is paid (count: claims made today, after this one).
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/base/resources.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"
#include "services/daily_counter.h"

namespace pb {

class DailyFreeMedal : public Component {
 public:
  static constexpr int kMedalsPerClaim = 100;
  static constexpr int kClaimsPerDay = 5;
  static constexpr int kEnglishPictureOffset = 6;  // free_sprites[count + 6] in English

  // ---- scene configuration ----
  Handle<GameObject> bonus;          // the panel
  Handle<Image> free_img;            // shows how many claims are used today
  std::vector<SpriteRef> free_sprites;  // [0..5] Japanese and Chinese, [6..11] English, by claims used
  Handle<Text> coin_txt;             // the medal count on the panel
  Handle<GameObject> getpop;         // shown after a paid claim
  bool reruns_menu_start = false;

  static void Describe(TypeInfo<DailyFreeMedal>& t);

  // The owning menu's scene-start set-up, run on a paid reward when reruns_menu_start is set.
  void SetMenuStart(std::function<void()> menu_start) { menu_start_ = std::move(menu_start); }

  // Opens (or redraws) the panel; resets the count on a new day.
  void FreeMedal();
  // Requests a rewarded video, unless today's five claims are used (then nothing happens).
  void GetFreeMedal();
  // The reward: counts the claim, stamps its time, pays the medals, redraws, shows the pop-up.
  void GetCoinAd();

 private:
  // "daily_free_medal" with its stamp.
  DailyCounter Claims() const;
  // The saved claim count, put back to 0 (and saved) when the last claim was on another day.
  int TodayClaims();

  std::function<void()> menu_start_;
};

}  // namespace pb
