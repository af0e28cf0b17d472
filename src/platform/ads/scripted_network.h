#pragma once
// ScriptedNetwork: an ad network for tests. It answers exactly what the test queued and records
// every operation called on it, stamped with game time.
//
// - Loads are answered in request order, each kind from its own queue of LoadOutcomes. A load
//   with no outcome queued waits; queuing one later answers it then.
// - Shows work the same way with ShowOutcomes, which list the events the show sends. A show with
//   nothing loaded for its unit reports display-failed (kAdErrorNotReady) and takes no outcome.
// - Initialize is answered at once unless HoldInitialization was called.
// - Answers are posted to the main queue like any network's events; the test drains the queue.
// - No overlay is ever shown; the banner is tracked as any network would.
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_network.h"

namespace pb {

class ScriptedNetwork final : public AdNetwork {
 public:
  enum class Op {
    kSetSdkKey,
    kInitialize,
    kCreateBanner,
    kSetBannerBackgroundColor,
    kShowBanner,
    kHideBanner,
    kLoadInterstitial,
    kIsInterstitialReady,
    kShowInterstitial,
    kLoadRewarded,
    kIsRewardedReady,
    kShowRewarded,
  };

  struct Call {
    Op op = Op::kInitialize;
    std::string text;   // the ad unit id; the SDK key for kSetSdkKey; empty for kInitialize
    double time_s = 0;  // game time of the call, as advanced by Update
    AdColor color;      // kSetBannerBackgroundColor only
  };

  struct LoadOutcome {
    bool is_filled = true;
    int error_code = 0;

    static LoadOutcome Loaded() { return {true, 0}; }
    static LoadOutcome Failed(int error_code = kAdErrorNoFill) { return {false, error_code}; }
  };

  struct ShowStep {
    enum class Type { kDisplayed, kDisplayFailed, kClicked, kReceivedReward, kHidden };

    Type type = Type::kDisplayed;
    int error_code = 0;  // kDisplayFailed only
    AdReward reward;     // kReceivedReward only

    static ShowStep Displayed() { return ShowStep{Type::kDisplayed, 0, AdReward{}}; }
    static ShowStep DisplayFailed(int error_code) {
      return ShowStep{Type::kDisplayFailed, error_code, AdReward{}};
    }
    static ShowStep Clicked() { return ShowStep{Type::kClicked, 0, AdReward{}}; }
    static ShowStep ReceivedReward(AdReward reward) {
      return ShowStep{Type::kReceivedReward, 0, std::move(reward)};
    }
    static ShowStep Hidden() { return ShowStep{Type::kHidden, 0, AdReward{}}; }
  };

  struct ShowOutcome {
    std::vector<ShowStep> steps;

    // An interstitial watched and closed.
    static ShowOutcome DisplayedThenHidden();
    // A rewarded video closed before it paid: displayed, hidden.
    static ShowOutcome ClosedEarly();
    // A rewarded video watched to the end: displayed, received-reward, hidden.
    static ShowOutcome FullReward(AdReward reward = AdReward{"reward", 1});
    static ShowOutcome DisplayFailed(int error_code = kAdErrorDisplayFailed);
  };

  explicit ScriptedNetwork(MainQueue& queue);

  // --- Script ---

  void QueueLoad(AdKind kind, LoadOutcome outcome);
  // Throws std::invalid_argument for a received-reward step in an interstitial outcome.
  void QueueShow(AdKind kind, ShowOutcome outcome);
  // Keeps the next Initialize unanswered until CompleteInitialization.
  void HoldInitialization();
  // Answers a held Initialize; false when none is waiting.
  bool CompleteInitialization();

  // --- Record ---

  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<Call> CallsOf(Op op) const;
  void ClearCalls() { calls_.clear(); }
  double Now() const { return now_s_; }
  // Requests still waiting for a queued outcome.
  int WaitingLoads(AdKind kind) const;
  int WaitingShows(AdKind kind) const;

  // --- MediationService ---

  void SetSdkKey(std::string_view sdk_key) override;
  void Initialize() override;

  void CreateBanner(std::string_view ad_unit_id, BannerPosition position) override;
  void SetBannerBackgroundColor(std::string_view ad_unit_id, AdColor color) override;
  void ShowBanner(std::string_view ad_unit_id) override;
  void HideBanner(std::string_view ad_unit_id) override;

  void LoadInterstitial(std::string_view ad_unit_id) override;
  bool IsInterstitialReady(std::string_view ad_unit_id) const override;
  void ShowInterstitial(std::string_view ad_unit_id) override;

  void LoadRewarded(std::string_view ad_unit_id) override;
  bool IsRewardedReady(std::string_view ad_unit_id) const override;
  void ShowRewarded(std::string_view ad_unit_id) override;

  // --- AdNetwork ---

  // Only moves the clock that stamps the record.
  void Update(double dt_s) override;
  std::optional<AdOverlay> Overlay() const override { return std::nullopt; }
  std::optional<BannerState> Banner() const override { return banner_; }
  bool PressClose() override { return false; }
  bool TapAt(float /*x*/, float /*y*/) override { return false; }

 private:
  using Slot = std::pair<AdKind, std::string>;

  struct PerKind {
    std::deque<LoadOutcome> load_outcomes;
    std::deque<std::string> waiting_loads;
    std::deque<ShowOutcome> show_outcomes;
    std::deque<std::string> waiting_shows;
  };

  void Record(Op op, std::string_view text, AdColor color = AdColor{}) const;
  PerKind& Of(AdKind kind) { return kind == AdKind::kInterstitial ? interstitial_ : rewarded_; }
  const PerKind& Of(AdKind kind) const { return kind == AdKind::kInterstitial ? interstitial_ : rewarded_; }
  void Load(AdKind kind, std::string_view ad_unit_id);
  void AnswerLoad(AdKind kind, const std::string& ad_unit_id, const LoadOutcome& outcome);
  bool IsReady(AdKind kind, std::string_view ad_unit_id) const;
  void Show(AdKind kind, std::string_view ad_unit_id);
  void PlayShow(AdKind kind, const std::string& ad_unit_id, const ShowOutcome& outcome);

  // The record is kept by the ready queries too, which are const to their callers.
  mutable std::vector<Call> calls_;
  double now_s_ = 0.0;
  bool is_initialization_held_ = false;
  bool is_initialization_waiting_ = false;
  PerKind interstitial_;
  PerKind rewarded_;
  std::set<Slot> ready_;
  std::optional<BannerState> banner_;
};

}  // namespace pb
