#pragma once
// SimulatedNetwork: the desktop stand-in for a real mediation SDK.
//
// Loads are answered after the settings' latency in game time (a latency of 0 answers at the
// request, still through the main queue) and succeed with the settings' fill rate, drawn from a
// seeded generator so that a run repeats exactly. One ad per unit id is held until it is shown.
//
// How a show plays out depends on the ShowMode:
// - kOverlay: the ad covers the game as an overlay with a countdown, then a close button. Closing
//   a rewarded video after its countdown sends received-reward then hidden; closing it earlier
//   (PressClose) sends hidden alone. A tap elsewhere on the ad counts as a click.
// - kInstantReward: displayed, received-reward (rewarded only), hidden, all at once.
// - kInstantEarlyClose: displayed, hidden, at once; no reward.
// - kDisplayFails: every show of a loaded ad reports display-failed.
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_network.h"
#include "platform/ads/ad_network_settings.h"

namespace pb {

class SimulatedNetwork final : public AdNetwork {
 public:
  enum class ShowMode { kOverlay, kInstantReward, kInstantEarlyClose, kDisplayFails };

  // What a rewarded video pays when watched to its end.
  static AdReward Reward() { return AdReward{"reward", 1}; }
  // Top right of the canvas, clear of a phone's notch.
  static AdRect CloseButtonRect() { return AdRect{kAdCanvasWidth - 160.0f, 80.0f, 120.0f, 120.0f}; }

  // `settings` must pass FindProblem (MakeAdNetwork checks it).
  SimulatedNetwork(const AdNetworkSettings& settings, ShowMode show_mode, MainQueue& queue, uint64_t seed);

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

  void Update(double dt_s) override;
  std::optional<AdOverlay> Overlay() const override;
  std::optional<BannerState> Banner() const override;
  bool PressClose() override;
  bool TapAt(float x, float y) override;

  const std::string& SdkKey() const { return sdk_key_; }

 private:
  using Slot = std::pair<AdKind, std::string>;

  struct PendingLoad {
    Slot slot;
    double due_s = 0.0;
    bool is_filled = false;
  };

  struct Showing {
    Slot slot;
    double seconds_left = 0.0;
  };

  void Load(AdKind kind, std::string_view ad_unit_id);
  void Answer(const PendingLoad& load);
  bool IsReady(AdKind kind, std::string_view ad_unit_id) const;
  void Show(AdKind kind, std::string_view ad_unit_id);
  void Close();
  double NextUnitRandom();

  AdNetworkSettings settings_;
  ShowMode show_mode_;
  std::mt19937_64 random_;
  std::string sdk_key_;
  bool is_initialized_ = false;
  double now_s_ = 0.0;
  std::vector<PendingLoad> pending_loads_;  // in request order
  std::set<Slot> ready_;
  std::optional<Showing> showing_;
  std::optional<BannerState> banner_;
};

}  // namespace pb
