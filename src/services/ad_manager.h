#pragma once
// AdManager: the game's only link to the ad mediation service (engine().platform().ads). It starts
// the service, puts a banner at the bottom 3 s after the service is ready, keeps one interstitial
// and one rewarded video loaded (a failed load is retried after 2, 4, 8, 16, 32, then every 64 s,
// each kind with its own counter) and offers the game two requests, RequestInter and RequestMovie.
//
// Placement: the component has no keep-alive or duplicate rule of its own. It sits in the services
// prefab (object "Services/Ads"), whose root keeps the first copy alive for the whole run and
// destroys every later copy at the end of the frame it arrives in. A copy that is already being
// destroyed when its start comes round does not touch the service, so the service is started once
// per run.
//
// Settings: the SDK key and the three ad unit ids come from content/settings.json ("ads"), read by
// the app through Configure before the first scene loads and kept in the session's GameState; a
// component takes the unit ids when it is created.
//
// Trace: "ad" {kind: "banner" | "interstitial" | "rewarded", action}, with the actions "create"
// (banner), "load", "loaded", "load_failed" (with retry_s), "show", "not_ready", "displayed",
// "display_failed", "clicked", "hidden", "reward".
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ads/mediation_service.h"
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "services/game_state.h"

namespace pb {

class AdManager : public Component {
 public:
  using Settings = AdSettings;

  // The caption of the only message about a technical failure, the same in every language.
  static constexpr const char* kRewardedFailedMessage = "Rewarded ad failed to display";

  // The unit ids, from the session's settings when the component is created.
  std::string bannerAdUnitId;
  std::string adUnitId;
  int retryAttempt = 0;  // interstitial load failures since the last successful interstitial load
  std::string m_adUnitId;
  int m_retryAttempt = 0;  // rewarded load failures since the last successful rewarded load
  // The callbacks of the latest RequestMovie; kept after use until the next request replaces them.
  std::function<void()> ad_reward;
  std::function<void()> ad_failed;

  // Reads "ads" {"sdk_key", "banner_unit", "interstitial_unit", "rewarded_unit"} of the settings
  // file's document into `settings`. Returns an error naming the file and the key (`settings` is
  // left unchanged), or empty. Without an "ads" key `settings` stays as it is.
  static std::string Configure(const nlohmann::json& settings_file, Settings& settings);
  // The same into the session's GameState::ad_settings.
  static std::string Configure(const nlohmann::json& settings_file, Engine& engine);

  static void Describe(TypeInfo<AdManager>& t);

  // Takes the unit ids from the session's settings.
  void OnCreate() override;
  // Start-up: subscribes the initialisation handler, passes the SDK key, initialises the service.
  void OnStart() override;

  // Shows an interstitial if one is loaded; otherwise nothing (the retry chain keeps loading).
  void RequestInter();
  // Plays a rewarded video. Exactly one callback runs: ad_reward_i when the reward is earned,
  // ad_failed_i at once when no video is ready (followed by the one-button failure dialog); neither
  // when the video fails to display or is closed early. A later request replaces both callbacks.
  void RequestMovie(std::function<void()> ad_reward_i, std::function<void()> ad_failed_i);

  // Run by the component itself (the three Load/Request names also as delayed calls).
  void RequestBanner();
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void InitializeRewardedAds();
  void LoadRewardedAd();

  // Handlers of the service's events. The unit id, error code and reward record are not used.
  void OnSdkInitializedEvent(const SdkConfiguration& configuration);
  void OnInterstitialLoadedEvent(const std::string& ad_unit_id);
  void OnInterstitialFailedEvent(const std::string& ad_unit_id, int error_code);
  void InterstitialFailedToDisplayEvent(const std::string& ad_unit_id, int error_code);
  void OnInterstitialDismissedEvent(const std::string& ad_unit_id);
  void OnRewardedAdLoadedEvent(const std::string& ad_unit_id);
  void OnRewardedAdFailedEvent(const std::string& ad_unit_id, int error_code);
  void OnRewardedAdFailedToDisplayEvent(const std::string& ad_unit_id, int error_code);
  void OnRewardedAdDisplayedEvent(const std::string& ad_unit_id);
  void OnRewardedAdClickedEvent(const std::string& ad_unit_id);
  void OnRewardedAdDismissedEvent(const std::string& ad_unit_id);
  void OnRewardedAdReceivedRewardEvent(const std::string& ad_unit_id, const AdReward& reward);

 private:
  MediationService* service() const;
  bool IsBeingDestroyed() const;
  // A service handler that calls `handler` on this component while it is alive.
  template <class... Args>
  std::function<void(Args...)> Bind(void (AdManager::*handler)(Args...));
  void Trace(const char* kind, const char* action) const;
};

}  // namespace pb
