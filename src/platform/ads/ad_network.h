#pragma once
// AdNetwork: a MediationService as the frame loop sees it. On top of the game's operations it is
// advanced in game time, reports what it puts on screen (the renderer draws it) and takes the
// player's input while a full-screen ad covers the game.
//
// It also owns the event plumbing every network shares: the game's handlers and the rule that
// events travel through the MainQueue. Concrete networks only call the Post* helpers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/mediation_service.h"
#include "platform/engine/main_queue.h"

namespace pb {

enum class AdKind { kInterstitial, kRewarded };

// Ads are laid out on the game's portrait canvas.
inline constexpr float kAdCanvasWidth = 1080.0f;
inline constexpr float kAdCanvasHeight = 1920.0f;

struct AdRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const AdRect&) const = default;
};

// A full-screen ad on top of the game. While one is up it takes all input.
struct AdOverlay {
  AdKind kind = AdKind::kInterstitial;
  std::string ad_unit_id;
  std::string title;
  double seconds_left = 0.0;  // countdown before the close button appears; 0 once it ran out
  bool is_close_shown = false;
  AdRect close_rect;  // where the close button is, or will be, in canvas coordinates
};

struct BannerState {
  std::string ad_unit_id;
  bool is_shown = false;
  AdRect rect;  // bottom centre of the canvas
  AdColor background;
  std::string text;
};

class AdNetwork : public MediationService {
 public:
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // --- Frame loop side ---

  // Advances the network by dt seconds of game time (loads in flight, countdowns).
  virtual void Update(double dt_s) = 0;
  // The full-screen ad covering the game, if any.
  virtual std::optional<AdOverlay> Overlay() const = 0;
  // The banner, once created.
  virtual std::optional<BannerState> Banner() const = 0;
  // The device's back action: closes the overlay at once, close button shown or not. Returns
  // whether an overlay was closed.
  virtual bool PressClose() = 0;
  // A tap in canvas coordinates. Returns whether an overlay took it (it takes every tap while up).
  virtual bool TapAt(float x, float y) = 0;

  // Where a bottom-centre banner sits on the canvas.
  static AdRect BottomCenterBannerRect();

  // --- Handlers (shared by every network) ---

  void SetOnInitialized(AdInitializedHandler handler) final;
  void SetOnInterstitialLoaded(AdUnitHandler handler) final;
  void SetOnInterstitialLoadFailed(AdErrorHandler handler) final;
  void SetOnInterstitialDisplayed(AdUnitHandler handler) final;
  void SetOnInterstitialDisplayFailed(AdErrorHandler handler) final;
  void SetOnInterstitialClicked(AdUnitHandler handler) final;
  void SetOnInterstitialHidden(AdUnitHandler handler) final;
  void SetOnRewardedLoaded(AdUnitHandler handler) final;
  void SetOnRewardedLoadFailed(AdErrorHandler handler) final;
  void SetOnRewardedDisplayed(AdUnitHandler handler) final;
  void SetOnRewardedDisplayFailed(AdErrorHandler handler) final;
  void SetOnRewardedClicked(AdUnitHandler handler) final;
  void SetOnRewardedHidden(AdUnitHandler handler) final;
  void SetOnRewardedReceivedReward(AdRewardHandler handler) final;

 protected:
  explicit AdNetwork(MainQueue& queue);

  // Each posts one event to the main queue; none runs a handler now.
  void PostInitialized(SdkConfiguration configuration);
  void PostLoaded(AdKind kind, std::string_view ad_unit_id);
  void PostLoadFailed(AdKind kind, std::string_view ad_unit_id, int error_code);
  void PostDisplayed(AdKind kind, std::string_view ad_unit_id);
  void PostDisplayFailed(AdKind kind, std::string_view ad_unit_id, int error_code);
  void PostClicked(AdKind kind, std::string_view ad_unit_id);
  void PostHidden(AdKind kind, std::string_view ad_unit_id);
  void PostReceivedReward(std::string_view ad_unit_id, AdReward reward);

 private:
  struct Handlers;

  // Posts a call of the handler that `select` picks out of Handlers, with `args`.
  template <typename Select, typename... Args>
  void Deliver(Select select, Args... args);

  MainQueue& queue_;
  // Shared with nothing; posted events hold a weak reference so that they are dropped once the
  // network is gone.
  std::shared_ptr<Handlers> handlers_;
};

}  // namespace pb
