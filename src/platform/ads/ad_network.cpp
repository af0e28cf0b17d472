/*
 * Routes the events of a concrete network to the game's handlers by way of the MainQueue. The
 * setters fill slots in one heap block; each Post* helper passes Deliver a selector for its slot
 * together with owned copies of the event's data. Deliver queues a closure that resolves the slot
 * only when it runs, and that holds the block weakly, so the lifetime of the network decides
 * whether a queued event still has an effect.
 */
#include "platform/ads/ad_network.h"

#include <utility>

namespace pb {

namespace {

// A phone banner of 320 x 50 points at three canvas pixels per point.
constexpr float kBannerWidth = 960.0f;
constexpr float kBannerHeight = 150.0f;

}  // namespace

// One block holds every slot, so a single weak reference covers any event.
struct AdNetwork::Handlers {
  struct PerKind {
    AdUnitHandler loaded;
    AdErrorHandler load_failed;
    AdUnitHandler displayed;
    AdErrorHandler display_failed;
    AdUnitHandler clicked;
    AdUnitHandler hidden;
  };

  AdInitializedHandler initialized;
  PerKind interstitial;
  PerKind rewarded;
  // Outside PerKind because only rewarded videos pay, which is also why PostReceivedReward takes
  // no kind.
  AdRewardHandler received_reward;

  // Everything but kInterstitial maps to rewarded, so a kind added to AdKind would land there
  // unless this choice is extended.
  PerKind& Of(AdKind kind) { return kind == AdKind::kInterstitial ? interstitial : rewarded; }
};

AdNetwork::AdNetwork(MainQueue& queue) : queue_(queue), handlers_(std::make_shared<Handlers>()) {}

AdNetwork::~AdNetwork() = default;

AdRect AdNetwork::BottomCenterBannerRect() {
  // On the 1080 x 1920 canvas this gives x = (1080 - 960) / 2 = 60 and y = 1920 - 150 = 1770.
  return AdRect{(kAdCanvasWidth - kBannerWidth) / 2.0f, kAdCanvasHeight - kBannerHeight, kBannerWidth,
                kBannerHeight};
}

// Args are held by value in the closure, which runs after the caller has returned. Pass owning
// types: a string_view would be stored as a mere view and could dangle by then.
template <typename Select, typename... Args>
void AdNetwork::Deliver(Select select, Args... args) {
  // Captured in place of `this`, which may be gone when the closure runs.
  std::weak_ptr<Handlers> weak_handlers = handlers_;
  queue_.Post([weak_handlers, select, args...] {
    // The lock keeps the block alive for the whole call, even if the handler destroys the network.
    std::shared_ptr<Handlers> handlers = weak_handlers.lock();
    if (!handlers) return;
    // A copy, so that a handler which replaces itself keeps running on a live object.
    auto handler = select(*handlers);
    // With an empty slot the event is used up here; a handler set afterwards does not get it.
    if (handler) handler(args...);
  });
}

void AdNetwork::SetOnInitialized(AdInitializedHandler handler) {
  handlers_->initialized = std::move(handler);
}
void AdNetwork::SetOnInterstitialLoaded(AdUnitHandler handler) {
  handlers_->interstitial.loaded = std::move(handler);
}
void AdNetwork::SetOnInterstitialLoadFailed(AdErrorHandler handler) {
  handlers_->interstitial.load_failed = std::move(handler);
}
void AdNetwork::SetOnInterstitialDisplayed(AdUnitHandler handler) {
  handlers_->interstitial.displayed = std::move(handler);
}
void AdNetwork::SetOnInterstitialDisplayFailed(AdErrorHandler handler) {
  handlers_->interstitial.display_failed = std::move(handler);
}
void AdNetwork::SetOnInterstitialClicked(AdUnitHandler handler) {
  handlers_->interstitial.clicked = std::move(handler);
}
void AdNetwork::SetOnInterstitialHidden(AdUnitHandler handler) {
  handlers_->interstitial.hidden = std::move(handler);
}
void AdNetwork::SetOnRewardedLoaded(AdUnitHandler handler) {
  handlers_->rewarded.loaded = std::move(handler);
}
void AdNetwork::SetOnRewardedLoadFailed(AdErrorHandler handler) {
  handlers_->rewarded.load_failed = std::move(handler);
}
void AdNetwork::SetOnRewardedDisplayed(AdUnitHandler handler) {
  handlers_->rewarded.displayed = std::move(handler);
}
void AdNetwork::SetOnRewardedDisplayFailed(AdErrorHandler handler) {
  handlers_->rewarded.display_failed = std::move(handler);
}
void AdNetwork::SetOnRewardedClicked(AdUnitHandler handler) {
  handlers_->rewarded.clicked = std::move(handler);
}
void AdNetwork::SetOnRewardedHidden(AdUnitHandler handler) {
  handlers_->rewarded.hidden = std::move(handler);
}
void AdNetwork::SetOnRewardedReceivedReward(AdRewardHandler handler) {
  handlers_->received_reward = std::move(handler);
}

void AdNetwork::PostInitialized(SdkConfiguration configuration) {
  Deliver([](Handlers& h) { return h.initialized; }, std::move(configuration));
}

void AdNetwork::PostLoaded(AdKind kind, std::string_view ad_unit_id) {
  // The id is copied into a string now, since the view need only be valid during this call.
  Deliver([kind](Handlers& h) { return h.Of(kind).loaded; }, std::string(ad_unit_id));
}

void AdNetwork::PostLoadFailed(AdKind kind, std::string_view ad_unit_id, int error_code) {
  Deliver([kind](Handlers& h) { return h.Of(kind).load_failed; }, std::string(ad_unit_id), error_code);
}

void AdNetwork::PostDisplayed(AdKind kind, std::string_view ad_unit_id) {
  Deliver([kind](Handlers& h) { return h.Of(kind).displayed; }, std::string(ad_unit_id));
}

void AdNetwork::PostDisplayFailed(AdKind kind, std::string_view ad_unit_id, int error_code) {
  Deliver([kind](Handlers& h) { return h.Of(kind).display_failed; }, std::string(ad_unit_id), error_code);
}

void AdNetwork::PostClicked(AdKind kind, std::string_view ad_unit_id) {
  Deliver([kind](Handlers& h) { return h.Of(kind).clicked; }, std::string(ad_unit_id));
}

void AdNetwork::PostHidden(AdKind kind, std::string_view ad_unit_id) {
  Deliver([kind](Handlers& h) { return h.Of(kind).hidden; }, std::string(ad_unit_id));
}

void AdNetwork::PostReceivedReward(std::string_view ad_unit_id, AdReward reward) {
  Deliver([](Handlers& h) { return h.received_reward; }, std::string(ad_unit_id), std::move(reward));
}

}  // namespace pb
