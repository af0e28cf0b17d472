/*
 * Plays back scripted answers to load and show requests and logs each service call. For each kind,
 * requests and outcomes are paired first in, first out, and whichever side comes first waits in a
 * deque for the other, so at most one deque of a pair holds entries. A request is recorded, then
 * matched in Load or Show, and its events are posted by AnswerLoad or PlayShow. The ready set
 * links the two halves: a filled load adds its unit, and a show takes it out before it looks for
 * an outcome.
 */
#include "platform/ads/scripted_network.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace pb {

using Step = ScriptedNetwork::ShowStep::Type;

ScriptedNetwork::ShowOutcome ScriptedNetwork::ShowOutcome::DisplayedThenHidden() {
  return ShowOutcome{{ShowStep::Displayed(), ShowStep::Hidden()}};
}

// The same events as a watched interstitial; the missing reward step is all that marks an early
// close.
ScriptedNetwork::ShowOutcome ScriptedNetwork::ShowOutcome::ClosedEarly() { return DisplayedThenHidden(); }

ScriptedNetwork::ShowOutcome ScriptedNetwork::ShowOutcome::FullReward(AdReward reward) {
  return ShowOutcome{
      {ShowStep::Displayed(), ShowStep::ReceivedReward(std::move(reward)), ShowStep::Hidden()}};
}

ScriptedNetwork::ShowOutcome ScriptedNetwork::ShowOutcome::DisplayFailed(int error_code) {
  return ShowOutcome{{ShowStep::DisplayFailed(error_code)}};
}

ScriptedNetwork::ScriptedNetwork(MainQueue& queue) : AdNetwork(queue) {}

// The outcome goes to the oldest waiting request of the kind, whatever its unit. If loads for
// "one" and then "two" are waiting, a queued failure answers "one" and the next outcome answers
// "two".
void ScriptedNetwork::QueueLoad(AdKind kind, LoadOutcome outcome) {
  PerKind& per_kind = Of(kind);
  if (per_kind.waiting_loads.empty()) {
    per_kind.load_outcomes.push_back(outcome);
    return;
  }
  // Moved out first, because pop_front destroys the element.
  std::string ad_unit_id = std::move(per_kind.waiting_loads.front());
  per_kind.waiting_loads.pop_front();
  AnswerLoad(kind, ad_unit_id, outcome);
}

void ScriptedNetwork::QueueShow(AdKind kind, ShowOutcome outcome) {
  if (kind == AdKind::kInterstitial) {
    // Checked before any queue is touched, so a throw leaves the script unchanged. The reward
    // event carries no kind, so a reward step here would reach the rewarded video's handler.
    bool has_reward = std::any_of(outcome.steps.begin(), outcome.steps.end(),
                                  [](const ShowStep& step) { return step.type == Step::kReceivedReward; });
    if (has_reward) throw std::invalid_argument("ScriptedNetwork: an interstitial show cannot pay a reward");
  }
  PerKind& per_kind = Of(kind);
  if (per_kind.waiting_shows.empty()) {
    per_kind.show_outcomes.push_back(std::move(outcome));
    return;
  }
  std::string ad_unit_id = std::move(per_kind.waiting_shows.front());
  per_kind.waiting_shows.pop_front();
  PlayShow(kind, ad_unit_id, outcome);
}

// The hold is a flag, not a count: two Initialize calls made under it are answered by one event.
void ScriptedNetwork::HoldInitialization() { is_initialization_held_ = true; }

bool ScriptedNetwork::CompleteInitialization() {
  // Returning here leaves the hold in force, so calling this before Initialize does not release
  // it.
  if (!is_initialization_waiting_) return false;
  is_initialization_waiting_ = false;
  is_initialization_held_ = false;
  PostInitialized(SdkConfiguration{"scripted"});
  return true;
}

std::vector<ScriptedNetwork::Call> ScriptedNetwork::CallsOf(Op op) const {
  std::vector<Call> matching;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
               [op](const Call& call) { return call.op == op; });
  return matching;
}

int ScriptedNetwork::WaitingLoads(AdKind kind) const {
  return static_cast<int>(Of(kind).waiting_loads.size());
}
int ScriptedNetwork::WaitingShows(AdKind kind) const {
  return static_cast<int>(Of(kind).waiting_shows.size());
}

// Each operation calls this before acting, so requests that fail or are ignored are in the record
// too.
void ScriptedNetwork::Record(Op op, std::string_view text, AdColor color) const {
  calls_.push_back(Call{op, std::string(text), now_s_, color});
}

void ScriptedNetwork::SetSdkKey(std::string_view sdk_key) { Record(Op::kSetSdkKey, sdk_key); }

void ScriptedNetwork::Initialize() {
  Record(Op::kInitialize, "");
  if (is_initialization_held_) {
    is_initialization_waiting_ = true;
  } else {
    PostInitialized(SdkConfiguration{"scripted"});
  }
}

void ScriptedNetwork::CreateBanner(std::string_view ad_unit_id, BannerPosition /*position*/) {
  Record(Op::kCreateBanner, ad_unit_id);
  // Replaces the whole state: a background colour set earlier returns to the default, and calls
  // naming the former unit no longer match.
  banner_ =
      BannerState{std::string(ad_unit_id), true, BottomCenterBannerRect(), AdColor{}, "Scripted banner"};
}

void ScriptedNetwork::SetBannerBackgroundColor(std::string_view ad_unit_id, AdColor color) {
  Record(Op::kSetBannerBackgroundColor, ad_unit_id, color);
  if (banner_ && banner_->ad_unit_id == ad_unit_id) banner_->background = color;
}

void ScriptedNetwork::ShowBanner(std::string_view ad_unit_id) {
  Record(Op::kShowBanner, ad_unit_id);
  if (banner_ && banner_->ad_unit_id == ad_unit_id) banner_->is_shown = true;
}

void ScriptedNetwork::HideBanner(std::string_view ad_unit_id) {
  Record(Op::kHideBanner, ad_unit_id);
  if (banner_ && banner_->ad_unit_id == ad_unit_id) banner_->is_shown = false;
}

void ScriptedNetwork::LoadInterstitial(std::string_view ad_unit_id) {
  Record(Op::kLoadInterstitial, ad_unit_id);
  Load(AdKind::kInterstitial, ad_unit_id);
}

bool ScriptedNetwork::IsInterstitialReady(std::string_view ad_unit_id) const {
  // Polling is logged as well, so code that asks every frame adds an entry every frame.
  Record(Op::kIsInterstitialReady, ad_unit_id);
  return IsReady(AdKind::kInterstitial, ad_unit_id);
}

void ScriptedNetwork::ShowInterstitial(std::string_view ad_unit_id) {
  Record(Op::kShowInterstitial, ad_unit_id);
  Show(AdKind::kInterstitial, ad_unit_id);
}

void ScriptedNetwork::LoadRewarded(std::string_view ad_unit_id) {
  Record(Op::kLoadRewarded, ad_unit_id);
  Load(AdKind::kRewarded, ad_unit_id);
}

bool ScriptedNetwork::IsRewardedReady(std::string_view ad_unit_id) const {
  Record(Op::kIsRewardedReady, ad_unit_id);
  return IsReady(AdKind::kRewarded, ad_unit_id);
}

void ScriptedNetwork::ShowRewarded(std::string_view ad_unit_id) {
  Record(Op::kShowRewarded, ad_unit_id);
  Show(AdKind::kRewarded, ad_unit_id);
}

void ScriptedNetwork::Update(double dt_s) {
  // Zero, negative and NaN steps are ignored, so the time stamps in the record never run
  // backwards.
  if (dt_s > 0.0) now_s_ += dt_s;
}

void ScriptedNetwork::Load(AdKind kind, std::string_view ad_unit_id) {
  PerKind& per_kind = Of(kind);
  // Outcomes are queued by kind and not by unit, so the order of requests across units decides who
  // gets which.
  if (per_kind.load_outcomes.empty()) {
    per_kind.waiting_loads.emplace_back(ad_unit_id);
    return;
  }
  LoadOutcome outcome = per_kind.load_outcomes.front();
  per_kind.load_outcomes.pop_front();
  AnswerLoad(kind, std::string(ad_unit_id), outcome);
}

// A failure leaves an ad already held in place.
void ScriptedNetwork::AnswerLoad(AdKind kind, const std::string& ad_unit_id, const LoadOutcome& outcome) {
  if (outcome.is_filled) {
    // The unit is ready at once, before the loaded event is delivered. Slots form a set, so two
    // filled loads of one unit post two events but allow a single show.
    ready_.insert(Slot{kind, ad_unit_id});
    PostLoaded(kind, ad_unit_id);
  } else {
    PostLoadFailed(kind, ad_unit_id, outcome.error_code);
  }
}

bool ScriptedNetwork::IsReady(AdKind kind, std::string_view ad_unit_id) const {
  // The kind is part of the key, so one id used for both kinds has two independent states.
  return ready_.contains(Slot{kind, std::string(ad_unit_id)});
}

void ScriptedNetwork::Show(AdKind kind, std::string_view ad_unit_id) {
  auto held = ready_.find(Slot{kind, std::string(ad_unit_id)});
  if (held == ready_.end()) {
    PostDisplayFailed(kind, ad_unit_id, kAdErrorNotReady);
    return;
  }
  // Given up before an outcome is sought, so a show left waiting has already used its ad; another
  // show of that unit fails as not ready until a new load is filled.
  ready_.erase(held);

  PerKind& per_kind = Of(kind);
  if (per_kind.show_outcomes.empty()) {
    per_kind.waiting_shows.emplace_back(ad_unit_id);
    return;
  }
  ShowOutcome outcome = std::move(per_kind.show_outcomes.front());
  per_kind.show_outcomes.pop_front();
  PlayShow(kind, std::string(ad_unit_id), outcome);
}

void ScriptedNetwork::PlayShow(AdKind kind, const std::string& ad_unit_id, const ShowOutcome& outcome) {
  // Posts all steps in one go and in list order, so the script alone decides the sequence. An
  // outcome without steps sends nothing, although it still uses up the show.
  for (const ShowStep& step : outcome.steps) {
    switch (step.type) {
      case Step::kDisplayed:
        PostDisplayed(kind, ad_unit_id);
        break;
      case Step::kDisplayFailed:
        PostDisplayFailed(kind, ad_unit_id, step.error_code);
        break;
      case Step::kClicked:
        PostClicked(kind, ad_unit_id);
        break;
      case Step::kReceivedReward:
        PostReceivedReward(ad_unit_id, step.reward);
        break;
      case Step::kHidden:
        PostHidden(kind, ad_unit_id);
        break;
    }
  }
}

}  // namespace pb
