#pragma once
// StageMedals: the rules of a stage's daily medal, run for its StageController (which keeps the
// design's fields and operations and forwards to these).
//
// Once all 24 stages are cleared, each stage offers one medal a day, lying on one of `coins`. It
// is worth 20, or as a rare medal 50, 100, 200 or 400 by the number of rare medals credited today;
// the chance of a rare one grows with the stages of the same group of six credited today (one rare
// medal per group and day). Picked up it is paid at the clear, and a rewarded video can pay it once
// more, three times a day. The result panel's texts come from content/text/medal_text.csv.
//
// Trace: "medal_placed" {kind: "plain" | "rare", worth}, "medal_picked", "medals_paid" {amount},
// "doubling_requested", "doubling_granted" {amount}.
#include <string>
#include <vector>

#include "platform/engine/text.h"
#include "services/daily_counter.h"
#include "services/menu_text_table.h"

namespace pb {

// The stages of the game, 1 to 24: the daily medal counts them, and so does the clear panel
// once all are cleared.
inline constexpr int kStagesInGame = 24;

class StageController;

class StageMedals {
 public:
  explicit StageMedals(StageController& stage) : stage_(stage) {}
  StageMedals(const StageMedals&) = delete;
  StageMedals& operator=(const StageMedals&) = delete;

  // Start step 3: the medal places off and the daily reset of the medal lists.
  void SetUpFirstHalf();
  // Start step 5: the place, kind and worth of the daily medal.
  void SetUpSecondHalf();
  // The tap on the medal: SE 19, picked up (nothing is saved until the clear).
  void Pick();
  // Clear step 2, only when the medal was picked up: the pay-out and the doubling offer. Once per
  // attempt, however often the stage is cleared.
  void PayOut();
  // The doubling button: asks for a rewarded video unless today's three doublings are used.
  void RequestDoubling();
  // The reward of that video: counts the doubling, pays the medal's worth again, hides the button
  // and shows twice the worth on the result panel.
  void GrantDoubling();

  // The table of the result panel's texts, and the Japanese texts that key its rows. "{n}" in the
  // result text stands for the number of medals.
  static constexpr const char* kTextTable = "medal_text";
  static constexpr const char* kResultText = "メダル{n}枚をゲットしました。";
  static constexpr const char* kDoublingOfferText = "動画視聴で獲得メダルを倍にできます。";
  static constexpr std::string_view kCountMark = "{n}";

  // The result panel's text for `amount` medals in display language `language`, from `table`
  // (the rows of medal_text.csv); the Japanese text when the table has no row for it.
  static std::string ResultText(const MenuTextTable& table, int amount, int language);

 private:
  // "daily_ad_bai_coin" with its stamp.
  DailyCounter Doublings() const;
  Text& ResultWidget() const;
  const MenuTextTable& Texts() const;

  StageController& stage_;
  std::vector<int> today_coins_;  // today's "daily_coin", as the first half of the set-up left it
  bool is_paid_ = false;
};

}  // namespace pb
