#pragma once
// MediationService: what the game sees of the advertising mediation service. One bottom-centre
// banner, interstitials and rewarded videos, each addressed by an ad unit id the caller supplies.
//
// Event contract, for every implementation:
// - Every event is posted to the engine's MainQueue and runs on the main thread when the frame loop
//   drains it, between frames. No operation below ever runs a handler before it returns, so a
//   handler may call back into the service (for example, load again after a failure) freely.
// - One handler per event. Setting a handler replaces the earlier one; an empty function clears it.
//   The handler is looked up when the event is delivered, so an event posted before a handler was
//   set still reaches it if it is set before the next drain.
// - Events of a network that has been destroyed are dropped, never delivered.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pb {

// The record handed to the initialisation-complete handler.
struct SdkConfiguration {
  std::string network_name;  // which network answered, for logs
};

// What the player earned by watching a rewarded video to its end.
struct AdReward {
  std::string label;
  int amount = 0;

  bool operator==(const AdReward&) const = default;
};

struct AdColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  bool operator==(const AdColor&) const = default;
};

enum class BannerPosition { kBottomCenter };

// Error codes carried by the load-failed and display-failed events.
inline constexpr int kAdErrorNoFill = 204;         // no ad available for the unit right now
inline constexpr int kAdErrorNotInitialized = -1;  // load asked for before Initialize
inline constexpr int kAdErrorNotReady = -2;        // show asked for with nothing loaded
inline constexpr int kAdErrorAlreadyShowing = -3;  // show asked for while another ad covers the game
inline constexpr int kAdErrorDisplayFailed = -4;   // a loaded ad could not be shown

using AdInitializedHandler = std::function<void(const SdkConfiguration& configuration)>;
using AdUnitHandler = std::function<void(const std::string& ad_unit_id)>;
using AdErrorHandler = std::function<void(const std::string& ad_unit_id, int error_code)>;
using AdRewardHandler = std::function<void(const std::string& ad_unit_id, const AdReward& reward)>;

class MediationService {
 public:
  virtual ~MediationService() = default;

  // --- Start-up ---

  // Runs once the service is ready, after each Initialize.
  virtual void SetOnInitialized(AdInitializedHandler handler) = 0;
  // Stored for the following Initialize.
  virtual void SetSdkKey(std::string_view sdk_key) = 0;
  // The initialisation-complete event follows later. Loads are accepted from this call on.
  virtual void Initialize() = 0;

  // --- Banner ---

  // Creates the banner for the unit and shows it at once; no separate show request is needed.
  // A second call replaces the banner.
  virtual void CreateBanner(std::string_view ad_unit_id, BannerPosition position) = 0;
  // Applies to the banner of that unit; ignored when there is none.
  virtual void SetBannerBackgroundColor(std::string_view ad_unit_id, AdColor color) = 0;
  virtual void ShowBanner(std::string_view ad_unit_id) = 0;
  virtual void HideBanner(std::string_view ad_unit_id) = 0;

  // --- Interstitial ---

  // Later exactly one loaded or one load-failed event for this unit.
  virtual void LoadInterstitial(std::string_view ad_unit_id) = 0;
  // True when a loaded interstitial of this unit can be shown now.
  virtual bool IsInterstitialReady(std::string_view ad_unit_id) const = 0;
  // Uses up the loaded ad. Later displayed ... hidden, or display-failed (also when nothing was
  // ready). The caller loads again for the next show.
  virtual void ShowInterstitial(std::string_view ad_unit_id) = 0;

  virtual void SetOnInterstitialLoaded(AdUnitHandler handler) = 0;
  virtual void SetOnInterstitialLoadFailed(AdErrorHandler handler) = 0;
  virtual void SetOnInterstitialDisplayed(AdUnitHandler handler) = 0;
  virtual void SetOnInterstitialDisplayFailed(AdErrorHandler handler) = 0;
  virtual void SetOnInterstitialClicked(AdUnitHandler handler) = 0;
  virtual void SetOnInterstitialHidden(AdUnitHandler handler) = 0;

  // --- Rewarded video ---

  virtual void LoadRewarded(std::string_view ad_unit_id) = 0;
  virtual bool IsRewardedReady(std::string_view ad_unit_id) const = 0;
  // As ShowInterstitial. A video watched to its end sends received-reward before hidden; one
  // closed early sends hidden alone.
  virtual void ShowRewarded(std::string_view ad_unit_id) = 0;

  virtual void SetOnRewardedLoaded(AdUnitHandler handler) = 0;
  virtual void SetOnRewardedLoadFailed(AdErrorHandler handler) = 0;
  virtual void SetOnRewardedDisplayed(AdUnitHandler handler) = 0;
  virtual void SetOnRewardedDisplayFailed(AdErrorHandler handler) = 0;
  virtual void SetOnRewardedClicked(AdUnitHandler handler) = 0;
  virtual void SetOnRewardedHidden(AdUnitHandler handler) = 0;
  virtual void SetOnRewardedReceivedReward(AdRewardHandler handler) = 0;
};

}  // namespace pb
