// The event plumbing every network shares, seen through the simulated network.
#include "platform/ads/ad_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/simulated_network.h"

namespace pb {
namespace {

using Lines = std::vector<std::string>;

// With no latency a load is answered without an Update, so the tests only need to drain. A
// fill_rate of 0.0 makes every load fail and 1.0 makes every load succeed.
std::unique_ptr<SimulatedNetwork> InstantNetwork(MainQueue& queue, double fill_rate) {
  AdNetworkSettings settings;
  settings.load_latency_s = 0.0;
  settings.fill_rate = fill_rate;
  return std::make_unique<SimulatedNetwork>(settings, SimulatedNetwork::ShowMode::kInstantReward, queue, 3);
}

TEST(AdNetworkDelivery, RunsAHandlerThatLoadsAgainOnlyOnTheNextDrain) {
  MainQueue queue;
  auto network = InstantNetwork(queue, 0.0);
  int failures = 0;
  network->SetOnRewardedLoadFailed([&](const std::string& unit, int) {
    ++failures;
    // The retry fails as well and posts another event. If that event ran in the same drain, the
    // drain would never end; instead each drain delivers one failure.
    network->LoadRewarded(unit);  // a retry from inside the event
  });
  network->Initialize();
  network->LoadRewarded("reward-1");
  EXPECT_EQ(failures, 0);
  queue.Drain();
  EXPECT_EQ(failures, 1);
  queue.Drain();
  EXPECT_EQ(failures, 2);
}

TEST(AdNetworkDelivery, GivesAnEventToTheHandlerSetWhenItIsDelivered) {
  MainQueue queue;
  auto network = InstantNetwork(queue, 1.0);
  Lines seen;
  network->SetOnInterstitialLoaded([&](const std::string&) { seen.push_back("old"); });
  network->Initialize();
  network->LoadInterstitial("inter-1");
  // The load event is already queued here, yet the new handler gets it, because the handler is
  // looked up at delivery and not when the event is posted.
  network->SetOnInterstitialLoaded([&](const std::string& unit) { seen.push_back("new " + unit); });
  queue.Drain();
  EXPECT_EQ(seen, Lines{"new inter-1"});

  network->LoadInterstitial("inter-2");
  network->SetOnInterstitialLoaded(nullptr);
  queue.Drain();  // a cleared handler is simply skipped
  EXPECT_EQ(seen, Lines{"new inter-1"});
}

TEST(AdNetworkDelivery, DropsEventsOfANetworkDestroyedBeforeTheDrain) {
  MainQueue queue;
  auto network = InstantNetwork(queue, 1.0);
  int deliveries = 0;
  network->SetOnInitialized([&](const SdkConfiguration&) { ++deliveries; });
  network->SetOnRewardedLoaded([&](const std::string&) { ++deliveries; });
  network->Initialize();
  network->LoadRewarded("reward-1");
  network.reset();
  // The queue outlives the network and still holds its events. Draining must drop them, since they
  // belong to an object that is gone.
  EXPECT_FALSE(queue.IsEmpty());
  queue.Drain();
  EXPECT_EQ(deliveries, 0);
}

TEST(AdNetworkDelivery, LetsAHandlerReplaceItselfWhileRunning) {
  MainQueue queue;
  auto network = InstantNetwork(queue, 1.0);
  Lines seen;
  network->SetOnRewardedHidden([&](const std::string& unit) {
    // This replaces the handler that is still running. Its captures must survive until it returns,
    // because the next line still uses seen. The replacement would only run for a later event, so
    // "second" is not expected.
    network->SetOnRewardedHidden([&](const std::string&) { seen.push_back("second"); });
    seen.push_back("first " + unit);  // uses the captured state after the replacement
  });
  network->Initialize();
  network->LoadRewarded("reward-1");
  queue.Drain();
  network->ShowRewarded("reward-1");
  queue.Drain();
  EXPECT_EQ(seen, Lines{"first reward-1"});
}

}  // namespace
}  // namespace pb
