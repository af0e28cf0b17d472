/*
 * Checks the ad settings, then drives the mediation service through its events. Control starts in
 * OnStart and continues when the service reports that it is initialised: handlers are subscribed,
 * then the first loads are asked for. From there each ad kind runs in a loop, in which a failed
 * load schedules another after a growing delay, while a closed ad or one that failed to display is
 * followed by a new load at once. Requests from the game only show what the loop has already
 * loaded. The rewarded callbacks are stored on the component, because the reward arrives as a
 * later event.
 */
#include "services/ad_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "services/dialog_manager.h"

namespace pb {

namespace {

constexpr size_t kSdkKeyLength = 86;
constexpr size_t kAdUnitLength = 16;
constexpr double kBannerDelaySeconds = 3.0;
constexpr int kLongestBackOffExponent = 6;

// Plain ASCII ranges keep the test independent of the locale, and safe for negative char values,
// which std::isalnum does not accept.
bool IsSdkKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Reads ads.<key> as a string of `length` characters that all pass `is_allowed`.
std::string ReadSetting(const nlohmann::json& ads, const char* key, size_t length, bool (*is_allowed)(char),
                        const char* expected, std::string& out) {
  std::string where = std::string("settings.json: ads.") + key + ": ";
  if (!ads.contains(key)) return where + "missing";
  const nlohmann::json& value = ads[key];
  if (!value.is_string()) return where + "expected a string of " + expected + ", got " + JsonKindName(value);
  std::string text = value.get<std::string>();
  // Length is tested first, then the characters. The message names the key and the length found
  // but not the value itself: a 16-character unit id with one capital letter gives "got 16
  // characters with others among them".
  if (text.size() != length || !std::all_of(text.begin(), text.end(), is_allowed))
    return where + "expected " + std::to_string(length) + " " + expected + ", got " + std::to_string(text.size()) +
           " characters" + (std::all_of(text.begin(), text.end(), is_allowed) ? "" : " with others among them");
  // Reached only when every test has passed, so an error leaves out as it was.
  out = std::move(text);
  return "";
}

// Seconds before the next load after the n-th failure in a row: 2^min(6, n), reckoned in double
// precision and kept in single precision.
float RetryDelaySeconds(int failures) {
  // Callers count the failure before asking, so the first gives 2^1 = 2 s and the fifth 2^5 = 32
  // s; from the sixth on min holds the exponent at 6, which is 64 s.
  return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(kLongestBackOffExponent, failures))));
}

void SetLoadingOverlay(Engine& engine, bool on) {
  // Without a dialog manager there is no overlay to switch, and the call does nothing.
  if (DialogManager* dialogs = Find<DialogManager>(engine)) dialogs->Loading(on);
}

void RunCallback(const std::function<void()>& callback) {
  // A copy runs: the callback may make a new request, which replaces the stored one.
  std::function<void()> copy = callback;
  // Calling an empty std::function throws, so a request made without a callback is passed over
  // here.
  if (copy) copy();
}

}  // namespace

std::string AdManager::Configure(const nlohmann::json& settings_file, Settings& settings) {
  if (!settings_file.is_object()) return "settings.json: expected an object of settings, got " + JsonKindName(settings_file);
  // A content folder made for a test may have no ad settings; the ids then stay empty.
  if (!settings_file.contains("ads")) return "";
  const nlohmann::json& ads = settings_file["ads"];
  if (!ads.is_object()) return "settings.json: ads: expected an object, got " + JsonKindName(ads);
  // Values are collected in a local first: if the fourth key is bad, the three already read are
  // dropped with it and the caller's settings stay whole.
  Settings read;
  const char* kUnitChars = "lower-case hexadecimal digits";
  // Once "ads" exists all four keys are required. They are checked in this order and the first
  // error ends the loop, so one call reports one problem.
  for (auto [key, length, allowed, expected, out] :
       {std::tuple{"sdk_key", kSdkKeyLength, &IsSdkKeyChar, "letters, digits or underscores", &read.sdk_key},
        std::tuple{"banner_unit", kAdUnitLength, &IsLowerHexDigit, kUnitChars, &read.banner_unit},
        std::tuple{"interstitial_unit", kAdUnitLength, &IsLowerHexDigit, kUnitChars, &read.interstitial_unit},
        std::tuple{"rewarded_unit", kAdUnitLength, &IsLowerHexDigit, kUnitChars, &read.rewarded_unit}}) {
    if (auto error = ReadSetting(ads, key, length, allowed, expected, *out); !error.empty()) return error;
  }
  settings = std::move(read);
  return "";
}

std::string AdManager::Configure(const nlohmann::json& settings_file, Engine& engine) {
  return Configure(settings_file, GameState::Of(engine).ad_settings);
}

void AdManager::Describe(TypeInfo<AdManager>& t) { t.Operation("RequestInter", &AdManager::RequestInter); }

// Null when the platform has no ad service, so each user in this class tests it before the first
// call.
MediationService* AdManager::service() const { return engine().platform().ads; }

// Walks from the component's own object up to the root, because the destroy mark may sit on an
// ancestor, such as the root of the prefab, and not on this object.
bool AdManager::IsBeingDestroyed() const {
  for (const GameObject* o = &game_object(); o; o = o->parent())
    if (o->is_pending_destroy()) return true;
  return false;
}

template <class... Args>
std::function<void(Args...)> AdManager::Bind(void (AdManager::*handler)(Args...)) {
  // The service keeps the returned function and may outlive this component. Capturing a handle
  // instead of this lets an event that comes after destruction find null and be dropped.
  Handle<AdManager> self = HandleOf(this);
  return [self, handler](Args... args) {
    if (AdManager* manager = self.Get()) (manager->*handler)(args...);
  };
}

void AdManager::Trace(const char* kind, const char* action) const {
  // Asking Wants first avoids building the fields when nobody listens for "ad".
  if (engine().trace().Wants("ad")) engine().trace().Emit("ad", {{"kind", kind}, {"action", action}});
}

// ---- start-up ----

void AdManager::OnCreate() {
  const Settings& settings = GameState::Of(*this).ad_settings;
  bannerAdUnitId = settings.banner_unit;
  adUnitId = settings.interstitial_unit;
  m_adUnitId = settings.rewarded_unit;
}

void AdManager::OnStart() {
  MediationService* ads = service();
  if (!ads || IsBeingDestroyed()) return;
  // The handler and the key must be in place before Initialize: the ready event starts everything
  // else, and one raised during that call would otherwise be missed.
  ads->SetOnInitialized(Bind(&AdManager::OnSdkInitializedEvent));
  ads->SetSdkKey(GameState::Of(*this).ad_settings.sdk_key);
  ads->Initialize();
}

void AdManager::OnSdkInitializedEvent(const SdkConfiguration& /*configuration*/) {
  // Full-screen ads begin loading at once, so that they have time to be ready before the game
  // asks; only the banner waits.
  InitializeInterstitialAds();
  InitializeRewardedAds();
  Invoke(&AdManager::RequestBanner, kBannerDelaySeconds);
}

void AdManager::RequestBanner() {
  MediationService* ads = service();
  if (!ads) return;
  ads->CreateBanner(bannerAdUnitId, BannerPosition::kBottomCenter);
  // The banner is addressed by its unit id, so it has to be created before its colour is set.
  ads->SetBannerBackgroundColor(bannerAdUnitId, AdColor{0, 0, 0, 255});
  Trace("banner", "create");
}

// ---- interstitial ----

void AdManager::InitializeInterstitialAds() {
  MediationService* ads = service();
  if (!ads) return;
  // All handlers are subscribed before the load at the end, so that even a result reported
  // immediately has a receiver.
  ads->SetOnInterstitialLoaded(Bind(&AdManager::OnInterstitialLoadedEvent));
  ads->SetOnInterstitialLoadFailed(Bind(&AdManager::OnInterstitialFailedEvent));
  ads->SetOnInterstitialDisplayFailed(Bind(&AdManager::InterstitialFailedToDisplayEvent));
  ads->SetOnInterstitialHidden(Bind(&AdManager::OnInterstitialDismissedEvent));
  LoadInterstitial();
}

void AdManager::LoadInterstitial() {
  MediationService* ads = service();
  if (!ads) return;
  ads->LoadInterstitial(adUnitId);
  Trace("interstitial", "load");
}

void AdManager::OnInterstitialLoadedEvent(const std::string& /*ad_unit_id*/) {
  // A success ends the run of failures, so the next failure waits 2 s again, however long the last
  // delay was.
  retryAttempt = 0;
  Trace("interstitial", "loaded");
}

void AdManager::OnInterstitialFailedEvent(const std::string& /*ad_unit_id*/, int /*error_code*/) {
  // Counting comes before the delay is worked out; with the old count the first retry would wait
  // 2^0 = 1 s instead of 2 s.
  ++retryAttempt;
  float delay = RetryDelaySeconds(retryAttempt);
  engine().trace().Emit("ad", {{"kind", "interstitial"}, {"action", "load_failed"}, {"retry_s", delay}});
  Invoke(&AdManager::LoadInterstitial, delay);
}

void AdManager::InterstitialFailedToDisplayEvent(const std::string& /*ad_unit_id*/, int /*error_code*/) {
  Trace("interstitial", "display_failed");
  // Loads without delay and leaves retryAttempt alone: the back-off counts failed loads, not
  // failed displays.
  LoadInterstitial();
}

void AdManager::OnInterstitialDismissedEvent(const std::string& /*ad_unit_id*/) {
  Trace("interstitial", "hidden");
  LoadInterstitial();
}

void AdManager::RequestInter() {
  MediationService* ads = service();
  // Readiness is asked of the service at the moment of the request, with no copy kept here that
  // could go stale. A missing service is traced as "not_ready" too.
  if (!ads || !ads->IsInterstitialReady(adUnitId)) {
    Trace("interstitial", "not_ready");
    return;
  }
  ads->ShowInterstitial(adUnitId);
  Trace("interstitial", "show");
}

// ---- rewarded video ----

void AdManager::InitializeRewardedAds() {
  MediationService* ads = service();
  if (!ads) return;
  ads->SetOnRewardedLoaded(Bind(&AdManager::OnRewardedAdLoadedEvent));
  ads->SetOnRewardedLoadFailed(Bind(&AdManager::OnRewardedAdFailedEvent));
  ads->SetOnRewardedDisplayFailed(Bind(&AdManager::OnRewardedAdFailedToDisplayEvent));
  ads->SetOnRewardedDisplayed(Bind(&AdManager::OnRewardedAdDisplayedEvent));
  ads->SetOnRewardedClicked(Bind(&AdManager::OnRewardedAdClickedEvent));
  ads->SetOnRewardedHidden(Bind(&AdManager::OnRewardedAdDismissedEvent));
  ads->SetOnRewardedReceivedReward(Bind(&AdManager::OnRewardedAdReceivedRewardEvent));
  // Comes last for the same reason as with interstitials: the result needs its handlers in place.
  LoadRewardedAd();
}

void AdManager::LoadRewardedAd() {
  MediationService* ads = service();
  if (!ads) return;
  ads->LoadRewarded(m_adUnitId);
  Trace("rewarded", "load");
}

void AdManager::OnRewardedAdLoadedEvent(const std::string& /*ad_unit_id*/) {
  m_retryAttempt = 0;
  Trace("rewarded", "loaded");
}

void AdManager::OnRewardedAdFailedEvent(const std::string& /*ad_unit_id*/, int /*error_code*/) {
  ++m_retryAttempt;
  // Uses the rewarded counter only, so trouble with interstitials does not lengthen this delay.
  float delay = RetryDelaySeconds(m_retryAttempt);
  engine().trace().Emit("ad", {{"kind", "rewarded"}, {"action", "load_failed"}, {"retry_s", delay}});
  Invoke(&AdManager::LoadRewardedAd, delay);
}

void AdManager::OnRewardedAdFailedToDisplayEvent(const std::string& /*ad_unit_id*/, int /*error_code*/) {
  Trace("rewarded", "display_failed");
  LoadRewardedAd();
}

void AdManager::OnRewardedAdDisplayedEvent(const std::string& /*ad_unit_id*/) {
  Trace("rewarded", "displayed");
  // RequestMovie also lowers the overlay after ShowRewarded, so its removal does not depend on
  // whether this event comes during that call or later.
  SetLoadingOverlay(engine(), false);
}

void AdManager::OnRewardedAdClickedEvent(const std::string& /*ad_unit_id*/) {
  Trace("rewarded", "clicked");
  SetLoadingOverlay(engine(), false);
}

void AdManager::OnRewardedAdDismissedEvent(const std::string& /*ad_unit_id*/) {
  Trace("rewarded", "hidden");
  SetLoadingOverlay(engine(), false);
  // Prepares the next video. The stored callbacks are not touched, so a reward event that arrives
  // after the hidden event still finds ad_reward.
  LoadRewardedAd();
}

void AdManager::OnRewardedAdReceivedRewardEvent(const std::string& /*ad_unit_id*/, const AdReward& /*reward*/) {
  Trace("rewarded", "reward");
  // The overlay goes down before the callback, so it does not cover anything the callback opens,
  // and a request made by the callback can raise it again.
  SetLoadingOverlay(engine(), false);
  RunCallback(ad_reward);
}

void AdManager::RequestMovie(std::function<void()> ad_reward_i, std::function<void()> ad_failed_i) {
  SetLoadingOverlay(engine(), true);
  // Stored before ShowRewarded, because an event raised inside that call must find the callbacks
  // of this request and not those of the previous one.
  ad_reward = std::move(ad_reward_i);
  ad_failed = std::move(ad_failed_i);
  MediationService* ads = service();
  if (ads && ads->IsRewardedReady(m_adUnitId)) {
    ads->ShowRewarded(m_adUnitId);
    Trace("rewarded", "show");
    SetLoadingOverlay(engine(), false);
    return;
  }
  Trace("rewarded", "not_ready");
  // The order matters: the game reacts first, then the overlay is lowered, and only then does the
  // message open, so it is not left behind the overlay.
  RunCallback(ad_failed);
  SetLoadingOverlay(engine(), false);
  if (DialogManager* dialogs = Find<DialogManager>(*this))
    dialogs->ShowDialog(kRewardedFailedMessage, "OK", "", [](int) {});
}

}  // namespace pb
