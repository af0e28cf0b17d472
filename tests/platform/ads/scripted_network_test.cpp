/*
 * Tests a network whose answers are dictated by the test: load and show outcomes are queued per ad
 * kind, and each request takes the next one or waits until one is queued. An answer changes the
 * network's state at once, while its events go through the MainQueue and reach the log only on a
 * drain. The network also records the calls made to it with the game time, which advances only
 * through Update.
 */
#include "platform/ads/scripted_network.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ads/ad_event_log.h"

namespace pb {
namespace {

using ads_test::AdEventLog;
using Lines = std::vector<std::string>;
using Op = ScriptedNetwork::Op;
using LoadOutcome = ScriptedNetwork::LoadOutcome;
using ShowOutcome = ScriptedNetwork::ShowOutcome;
using ShowStep = ScriptedNetwork::ShowStep;

// The members are declared in the order they depend on each other: the network needs the queue,
// and the log subscribes to the network.
class ScriptedNetworkTest : public ::testing::Test {
 protected:
  ScriptedNetworkTest() : network_(queue_), log_(network_) {}

  // Returns only the lines that arrived since the last take, so each check covers one step.
  Lines Drained() {
    queue_.Drain();
    return log_.Take();
  }

  MainQueue queue_;
  ScriptedNetwork network_;
  AdEventLog log_;
};

TEST_F(ScriptedNetworkTest, RecordsEveryCallWithItsArgumentAndGameTime) {
  network_.SetSdkKey("key-from-settings");
  network_.Initialize();
  network_.Update(3.0);
  network_.CreateBanner("banner-1", BannerPosition::kBottomCenter);
  network_.SetBannerBackgroundColor("banner-1", AdColor{0, 0, 0, 255});
  network_.Update(0.5);
  network_.LoadInterstitial("inter-1");
  // The answer is ignored on purpose; asking whether an ad is ready is recorded as a call too.
  network_.IsInterstitialReady("inter-1");
  network_.LoadRewarded("reward-1");
  network_.IsRewardedReady("reward-1");

  const std::vector<ScriptedNetwork::Call>& calls = network_.Calls();
  // Eight, not ten: the two Update calls move the clock but are not recorded.
  ASSERT_EQ(calls.size(), 8u);
  const std::vector<Op> ops = {
      Op::kSetSdkKey,        Op::kInitialize,          Op::kCreateBanner, Op::kSetBannerBackgroundColor,
      Op::kLoadInterstitial, Op::kIsInterstitialReady, Op::kLoadRewarded, Op::kIsRewardedReady};
  const std::vector<std::string> texts = {"key-from-settings", "",        "banner-1", "banner-1",
                                          "inter-1",           "inter-1", "reward-1", "reward-1"};
  // The clock stands at 0 until Update(3.0) and reaches 3.5 after Update(0.5).
  const std::vector<double> times = {0.0, 0.0, 3.0, 3.0, 3.5, 3.5, 3.5, 3.5};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].op, ops[i]) << "call " << i;
    EXPECT_EQ(calls[i].text, texts[i]) << "call " << i;
    EXPECT_DOUBLE_EQ(calls[i].time_s, times[i]) << "call " << i;
  }
  EXPECT_EQ(calls[3].color, (AdColor{0, 0, 0, 255}));
  EXPECT_EQ(network_.Banner()->background, (AdColor{0, 0, 0, 255}));

  network_.ClearCalls();
  EXPECT_TRUE(network_.Calls().empty());
}

TEST_F(ScriptedNetworkTest, ShowsWhenARetriedLoadWasRequested) {
  // Outcomes are used in the order they are queued: the first load fails and the second succeeds.
  network_.QueueLoad(AdKind::kRewarded, LoadOutcome::Failed(204));
  network_.QueueLoad(AdKind::kRewarded, LoadOutcome::Loaded());
  double failed_at_s = -1;
  // This takes the place of the log's handler, so these failures set the time here instead of
  // being logged.
  network_.SetOnRewardedLoadFailed([&](const std::string&, int) { failed_at_s = network_.Now(); });

  network_.Update(1.0);
  network_.LoadRewarded("reward-1");
  queue_.Drain();
  network_.Update(2.0);
  network_.LoadRewarded("reward-1");

  std::vector<ScriptedNetwork::Call> loads = network_.CallsOf(Op::kLoadRewarded);
  ASSERT_EQ(loads.size(), 2u);
  // The failure arrives at 1.0 and the second load is requested at 3.0, a wait of 2.0 seconds.
  EXPECT_DOUBLE_EQ(loads[1].time_s - failed_at_s, 2.0);
  // Ready before any drain: only the loaded event waits in the queue.
  EXPECT_TRUE(network_.IsRewardedReady("reward-1"));
}

TEST_F(ScriptedNetworkTest, KeepsALoadWaitingUntilAnOutcomeIsQueued) {
  network_.LoadInterstitial("inter-1");
  // No outcome is queued, so the request is kept rather than failed.
  EXPECT_EQ(network_.WaitingLoads(AdKind::kInterstitial), 1);
  EXPECT_TRUE(Drained().empty());
  EXPECT_FALSE(network_.IsInterstitialReady("inter-1"));

  // Each kind answers from its own queue.
  network_.QueueLoad(AdKind::kRewarded, LoadOutcome::Loaded());
  EXPECT_TRUE(Drained().empty());
  EXPECT_EQ(network_.WaitingLoads(AdKind::kInterstitial), 1);

  network_.QueueLoad(AdKind::kInterstitial, LoadOutcome::Failed(7));
  // Queueing the outcome settles the waiting load at once, although its event is still
  // undelivered.
  EXPECT_EQ(network_.WaitingLoads(AdKind::kInterstitial), 0);
  EXPECT_TRUE(log_.Lines().empty()) << "answers go through the queue";
  EXPECT_EQ(Drained(), Lines{"interstitial load-failed inter-1 7"});

  network_.LoadRewarded("reward-1");  // takes the outcome queued earlier
  EXPECT_EQ(Drained(), Lines{"rewarded loaded reward-1"});
}

// One scripted show and the lines it should produce; name also becomes the test's name, so it may
// hold only letters, digits and underscores.
struct ShowCase {
  const char* name;
  AdKind kind;
  ShowOutcome outcome;
  Lines events;

  friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in a
// second Test base.
class ScriptedShow : public ScriptedNetworkTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ScriptedShow, SendsTheQueuedStepsInOrderAndUsesUpTheAd) {
  const ShowCase& c = GetParam();
  // Both outcomes are queued before the calls, so neither the load nor the show has to wait.
  network_.QueueLoad(c.kind, LoadOutcome::Loaded());
  network_.QueueShow(c.kind, c.outcome);
  const bool is_interstitial = c.kind == AdKind::kInterstitial;
  if (is_interstitial) {
    network_.LoadInterstitial("unit-1");
  } else {
    network_.LoadRewarded("unit-1");
  }
  // Takes the loaded line out of the log so that the comparison below sees only the show's events.
  Drained();

  if (is_interstitial) {
    network_.ShowInterstitial("unit-1");
  } else {
    network_.ShowRewarded("unit-1");
  }
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(Drained(), c.events);
  // The ad is used up even when it failed to display, so another show needs another load.
  EXPECT_FALSE(is_interstitial ? network_.IsInterstitialReady("unit-1") : network_.IsRewardedReady("unit-1"));
}

// The last case builds its steps by hand to pay the reward after the ad is hidden: the script
// sends the steps as listed and does not force the usual order.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ScriptedShow,
    ::testing::Values(ShowCase{"InterstitialWatched",
                               AdKind::kInterstitial,
                               ShowOutcome::DisplayedThenHidden(),
                               {"interstitial displayed unit-1", "interstitial hidden unit-1"}},
                      ShowCase{"InterstitialFailsToDisplay",
                               AdKind::kInterstitial,
                               ShowOutcome::DisplayFailed(13),
                               {"interstitial display-failed unit-1 13"}},
                      ShowCase{"RewardedWatchedToTheEnd",
                               AdKind::kRewarded,
                               ShowOutcome::FullReward(AdReward{"medal", 3}),
                               {"rewarded displayed unit-1", "rewarded reward unit-1 medal 3",
                                "rewarded hidden unit-1"}},
                      ShowCase{"RewardedClosedEarly",
                               AdKind::kRewarded,
                               ShowOutcome::ClosedEarly(),
                               {"rewarded displayed unit-1", "rewarded hidden unit-1"}},
                      ShowCase{"RewardedFailsToDisplay",
                               AdKind::kRewarded,
                               ShowOutcome::DisplayFailed(),
                               {"rewarded display-failed unit-1 " + std::to_string(kAdErrorDisplayFailed)}},
                      ShowCase{"RewardedClickedAndPaidAfterClosing",
                               AdKind::kRewarded,
                               ShowOutcome{{ShowStep::Displayed(), ShowStep::Clicked(), ShowStep::Hidden(),
                                            ShowStep::ReceivedReward(AdReward{"hint", 1})}},
                               {"rewarded displayed unit-1", "rewarded clicked unit-1",
                                "rewarded hidden unit-1", "rewarded reward unit-1 hint 1"}}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptedNetworkTest, RefusesAShowWithNothingLoadedAndKeepsItsOutcomeForTheNext) {
  // A show with no ad loaded is refused without touching this outcome, so the second show below
  // can use it.
  network_.QueueShow(AdKind::kRewarded, ShowOutcome::FullReward());
  network_.ShowRewarded("reward-1");
  EXPECT_EQ(Drained(), Lines{"rewarded display-failed reward-1 " + std::to_string(kAdErrorNotReady)});

  network_.QueueLoad(AdKind::kRewarded, LoadOutcome::Loaded());
  network_.LoadRewarded("reward-1");
  // No drain is needed between load and show, because the ad is ready as soon as the load is
  // answered. One drain then delivers all four events in order.
  network_.ShowRewarded("reward-1");
  EXPECT_EQ(Drained(), (Lines{"rewarded loaded reward-1", "rewarded displayed reward-1",
                              "rewarded reward reward-1 reward 1", "rewarded hidden reward-1"}));
}

TEST_F(ScriptedNetworkTest, KeepsAShowWaitingUntilItsOutcomeIsQueued) {
  network_.QueueLoad(AdKind::kInterstitial, LoadOutcome::Loaded());
  network_.LoadInterstitial("inter-1");
  network_.ShowInterstitial("inter-1");
  EXPECT_EQ(Drained(), Lines{"interstitial loaded inter-1"});
  EXPECT_EQ(network_.WaitingShows(AdKind::kInterstitial), 1);
  // The ad is taken when the show is accepted, not when its outcome arrives, so it already counts
  // as used while the show waits.
  EXPECT_FALSE(network_.IsInterstitialReady("inter-1"));

  network_.QueueShow(AdKind::kInterstitial, ShowOutcome::DisplayedThenHidden());
  EXPECT_EQ(network_.WaitingShows(AdKind::kInterstitial), 0);
  EXPECT_EQ(Drained(), (Lines{"interstitial displayed inter-1", "interstitial hidden inter-1"}));
}

TEST_F(ScriptedNetworkTest, RejectsARewardInAnInterstitialScript) {
  // Interstitials have no reward event, so the script is refused when it is queued and not later
  // during a show.
  EXPECT_THROW(network_.QueueShow(AdKind::kInterstitial, ShowOutcome::FullReward()), std::invalid_argument);
}

TEST_F(ScriptedNetworkTest, HoldsInitializationUntilTheTestCompletesIt) {
  EXPECT_FALSE(network_.CompleteInitialization()) << "nothing to complete yet";
  network_.HoldInitialization();
  network_.Initialize();
  // Without the hold, this drain would deliver "initialized".
  EXPECT_TRUE(Drained().empty());
  EXPECT_TRUE(network_.CompleteInitialization());
  // Completing only posts the event; it still needs a drain like the others.
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(Drained(), Lines{"initialized"});

  network_.Initialize();  // the hold applied once
  EXPECT_EQ(Drained(), Lines{"initialized"});
}

}  // namespace
}  // namespace pb
