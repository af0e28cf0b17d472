/*
 * Plays the part of an ad network in game time. A load waits in a pending list until Update
 * reaches its due time, then a filled one enters the ready set; a show takes it out and, in
 * overlay mode, keeps it as the one ad on screen until PressClose or a tap on the close button
 * ends it. Outcomes go out through the base class's Post methods. Initialize must come before
 * loads, and delayed loads and countdowns advance only through Update.
 */
#include "platform/ads/simulated_network.h"

#include <algorithm>

namespace pb {

namespace {

// Slack for sums of frame times: sixty steps of 1/60 s make one second, not a hair less.
constexpr double kTimeSlack_s = 1e-9;

const char* TitleOf(AdKind kind) {
  return kind == AdKind::kInterstitial ? "Sample interstitial" : "Sample rewarded video";
}

}  // namespace

SimulatedNetwork::SimulatedNetwork(const AdNetworkSettings& settings, ShowMode show_mode, MainQueue& queue,
                                   uint64_t seed)
    : AdNetwork(queue), settings_(settings), show_mode_(show_mode), random_(seed) {}

void SimulatedNetwork::SetSdkKey(std::string_view sdk_key) { sdk_key_ = std::string(sdk_key); }

void SimulatedNetwork::Initialize() {
  // Set before the post, so a load requested right after this call is accepted even if the
  // initialized event has not been delivered yet.
  is_initialized_ = true;
  PostInitialized(SdkConfiguration{"simulated"});
}

void SimulatedNetwork::CreateBanner(std::string_view ad_unit_id, BannerPosition /*position*/) {
  // Replaces any earlier banner, whatever its unit id, and resets the background colour; from then
  // on, calls naming a different id do nothing.
  banner_ = BannerState{std::string(ad_unit_id), true, BottomCenterBannerRect(), AdColor{}, "Sample banner"};
}

void SimulatedNetwork::SetBannerBackgroundColor(std::string_view ad_unit_id, AdColor color) {
  if (banner_ && banner_->ad_unit_id == ad_unit_id) banner_->background = color;
}

void SimulatedNetwork::ShowBanner(std::string_view ad_unit_id) {
  if (banner_ && banner_->ad_unit_id == ad_unit_id) banner_->is_shown = true;
}

void SimulatedNetwork::HideBanner(std::string_view ad_unit_id) {
  if (banner_ && banner_->ad_unit_id == ad_unit_id) banner_->is_shown = false;
}

void SimulatedNetwork::LoadInterstitial(std::string_view ad_unit_id) {
  Load(AdKind::kInterstitial, ad_unit_id);
}
bool SimulatedNetwork::IsInterstitialReady(std::string_view ad_unit_id) const {
  return IsReady(AdKind::kInterstitial, ad_unit_id);
}
void SimulatedNetwork::ShowInterstitial(std::string_view ad_unit_id) {
  Show(AdKind::kInterstitial, ad_unit_id);
}

void SimulatedNetwork::LoadRewarded(std::string_view ad_unit_id) { Load(AdKind::kRewarded, ad_unit_id); }
bool SimulatedNetwork::IsRewardedReady(std::string_view ad_unit_id) const {
  return IsReady(AdKind::kRewarded, ad_unit_id);
}
void SimulatedNetwork::ShowRewarded(std::string_view ad_unit_id) { Show(AdKind::kRewarded, ad_unit_id); }

void SimulatedNetwork::Load(AdKind kind, std::string_view ad_unit_id) {
  if (!is_initialized_) {
    PostLoadFailed(kind, ad_unit_id, kAdErrorNotInitialized);
    return;
  }
  Slot slot{kind, std::string(ad_unit_id)};
  if (ready_.contains(slot)) {
    // The held ad stays; the caller hears that it is there.
    PostLoaded(kind, ad_unit_id);
    return;
  }
  bool is_in_flight = std::any_of(pending_loads_.begin(), pending_loads_.end(),
                                  [&](const PendingLoad& load) { return load.slot == slot; });
  if (is_in_flight) return;  // the load already under way answers for both requests

  // The outcome is drawn now, not when the load falls due, so the random sequence follows the
  // order of accepted requests and not the timing of updates. A draw lies below 1, so a fill rate
  // of 1 fills every load and 0 fills none.
  PendingLoad load{std::move(slot), now_s_ + settings_.load_latency_s,
                   NextUnitRandom() < settings_.fill_rate};
  if (settings_.load_latency_s <= 0.0) {
    Answer(load);
  } else {
    pending_loads_.push_back(std::move(load));
  }
}

void SimulatedNetwork::Answer(const PendingLoad& load) {
  if (load.is_filled) {
    ready_.insert(load.slot);
    PostLoaded(load.slot.first, load.slot.second);
  } else {
    PostLoadFailed(load.slot.first, load.slot.second, kAdErrorNoFill);
  }
}

bool SimulatedNetwork::IsReady(AdKind kind, std::string_view ad_unit_id) const {
  return ready_.contains(Slot{kind, std::string(ad_unit_id)});
}

void SimulatedNetwork::Show(AdKind kind, std::string_view ad_unit_id) {
  // Checked before the ready set, so a show refused because another ad is up leaves the held ad in
  // place for a later try.
  if (showing_) {
    PostDisplayFailed(kind, ad_unit_id, kAdErrorAlreadyShowing);
    return;
  }
  auto held = ready_.find(Slot{kind, std::string(ad_unit_id)});
  if (held == ready_.end()) {
    PostDisplayFailed(kind, ad_unit_id, kAdErrorNotReady);
    return;
  }
  // Used up in every mode, even when the display is made to fail; another show needs a new load,
  // which may start while this ad is still on screen.
  ready_.erase(held);

  switch (show_mode_) {
    case ShowMode::kOverlay: {
      double countdown_s =
          kind == AdKind::kInterstitial ? settings_.interstitial_countdown_s : settings_.rewarded_countdown_s;
      showing_ = Showing{Slot{kind, std::string(ad_unit_id)}, countdown_s};
      PostDisplayed(kind, ad_unit_id);
      break;
    }
    case ShowMode::kInstantReward:
      PostDisplayed(kind, ad_unit_id);
      if (kind == AdKind::kRewarded) PostReceivedReward(ad_unit_id, Reward());
      PostHidden(kind, ad_unit_id);
      break;
    case ShowMode::kInstantEarlyClose:
      PostDisplayed(kind, ad_unit_id);
      PostHidden(kind, ad_unit_id);
      break;
    case ShowMode::kDisplayFails:
      PostDisplayFailed(kind, ad_unit_id, kAdErrorDisplayFailed);
      break;
  }
}

void SimulatedNetwork::Update(double dt_s) {
  if (!(dt_s > 0.0)) return;  // also refuses NaN
  now_s_ += dt_s;

  // Answered in request order; an answer only posts, so nothing can add loads meanwhile.
  std::vector<PendingLoad> still_pending;
  for (const PendingLoad& load : pending_loads_) {
    if (load.due_s <= now_s_ + kTimeSlack_s) {
      Answer(load);
    } else {
      still_pending.push_back(load);
    }
  }
  pending_loads_.swap(still_pending);

  if (showing_) {
    showing_->seconds_left -= dt_s;
    // Snapped to exactly zero because Overlay, TapAt and Close compare with 0.0 and no slack. A
    // remainder of 1e-12 s left by rounding would otherwise hold back the close button, and the
    // reward, for another update.
    if (showing_->seconds_left <= kTimeSlack_s) showing_->seconds_left = 0.0;
  }
}

std::optional<AdOverlay> SimulatedNetwork::Overlay() const {
  if (!showing_) return std::nullopt;
  const auto& [kind, ad_unit_id] = showing_->slot;
  return AdOverlay{kind,
                   ad_unit_id,
                   TitleOf(kind),
                   showing_->seconds_left,
                   showing_->seconds_left <= 0.0,
                   CloseButtonRect()};
}

std::optional<BannerState> SimulatedNetwork::Banner() const { return banner_; }

bool SimulatedNetwork::PressClose() {
  if (!showing_) return false;
  Close();
  return true;
}

bool SimulatedNetwork::TapAt(float x, float y) {
  if (!showing_) return false;
  bool is_close_shown = showing_->seconds_left <= 0.0;
  if (is_close_shown && CloseButtonRect().Contains(x, y)) {
    Close();
  } else {
    // Reached also by a tap on the close button's place while the countdown runs: it counts as a
    // click and the ad stays up.
    PostClicked(showing_->slot.first, showing_->slot.second);
  }
  return true;
}

void SimulatedNetwork::Close() {
  // Moved out and cleared first, so no ad is showing by the time the events are posted, while the
  // unit id they name stays alive in the local copy. Callers must have checked that an ad is
  // showing.
  Showing closed = std::move(*showing_);
  showing_.reset();
  const auto& [kind, ad_unit_id] = closed.slot;
  if (kind == AdKind::kRewarded && closed.seconds_left <= 0.0) PostReceivedReward(ad_unit_id, Reward());
  PostHidden(kind, ad_unit_id);
}

// Uniform in [0, 1) from the top 53 bits, so a seed gives the same run with any standard library.
double SimulatedNetwork::NextUnitRandom() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }

}  // namespace pb
