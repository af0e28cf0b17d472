/*
 * Checks the networks that MakeAdNetwork builds from a mode name and settings, and the inputs it
 * refuses. Instant modes are run through initialize, load and show with no Update, while the
 * simulated mode is moved on by Update. In both, events reach the AdEventLog only when the
 * MainQueue is drained, so each step drains first and then compares the lines. Refusals return
 * null and put the reason in the error string.
 */
#include "platform/ads/ad_network_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ads/ad_event_log.h"

namespace pb {
namespace {

using ads_test::AdEventLog;
using Lines = std::vector<std::string>;

// One mode with the lines expected after each drain. The lists are compared whole, so a missing,
// extra or reordered event fails.
struct ModeCase {
  const char* mode;
  Lines after_loads;
  Lines after_interstitial_show;
  Lines after_rewarded_show;

  // GoogleTest finds this by argument lookup and prints the mode in failure messages instead of
  // the raw bytes of the struct.
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode; }
};

class AdModeEventOrder : public ::testing::TestWithParam<ModeCase> {};

// Drives the game's usual sequence and checks, at every step, that nothing reaches the game
// before the queue is drained and what arrives when it is.
TEST_P(AdModeEventOrder, DeliversTheModesEventsOnlyWhenTheQueueIsDrained) {
  const ModeCase& c = GetParam();
  MainQueue queue;
  std::string error;
  // A latency the instant modes must ignore: no Update is ever called below.
  AdNetworkSettings settings;
  settings.load_latency_s = 30.0;
  std::unique_ptr<AdNetwork> network = MakeAdNetwork(c.mode, settings, queue, 7, error);
  ASSERT_NE(network, nullptr) << error;
  // Subscribed before Initialize, so that the first event is logged too.
  AdEventLog log(*network);

  network->SetSdkKey("key-from-settings");
  network->Initialize();
  EXPECT_TRUE(log.Lines().empty());
  queue.Drain();
  EXPECT_EQ(log.Take(), Lines{"initialized"});

  network->LoadInterstitial("inter-1");
  network->LoadRewarded("reward-1");
  EXPECT_TRUE(log.Lines().empty());
  // Both loads are answered in one drain, in the order they were requested.
  queue.Drain();
  EXPECT_EQ(log.Take(), c.after_loads);

  network->ShowInterstitial("inter-1");
  EXPECT_TRUE(log.Lines().empty());
  queue.Drain();
  EXPECT_EQ(log.Take(), c.after_interstitial_show);

  network->ShowRewarded("reward-1");
  EXPECT_TRUE(log.Lines().empty());
  queue.Drain();
  EXPECT_EQ(log.Take(), c.after_rewarded_show);

  // The instant modes leave no overlay behind. No ad is ready either, whether it was shown, failed
  // to display or never loaded.
  EXPECT_FALSE(network->Overlay().has_value());
  EXPECT_FALSE(network->IsInterstitialReady("inter-1"));
  EXPECT_FALSE(network->IsRewardedReady("reward-1"));
}

// Codes as text, because the log appends them to its lines with std::to_string.
const std::string kNoFill = std::to_string(kAdErrorNoFill);
const std::string kNotReady = std::to_string(kAdErrorNotReady);
const std::string kDisplayFailed = std::to_string(kAdErrorDisplayFailed);

// The modes part at different steps. "early-close" differs from "reward" only by the missing
// reward line. "no-fill" fails at the load, so the show that follows reports not ready.
// "fail-display" loads normally and fails at the show with its own code.
INSTANTIATE_TEST_SUITE_P(
    InstantModes, AdModeEventOrder,
    ::testing::Values(ModeCase{"reward",
                               {"interstitial loaded inter-1", "rewarded loaded reward-1"},
                               {"interstitial displayed inter-1", "interstitial hidden inter-1"},
                               {"rewarded displayed reward-1", "rewarded reward reward-1 reward 1",
                                "rewarded hidden reward-1"}},
                      ModeCase{"early-close",
                               {"interstitial loaded inter-1", "rewarded loaded reward-1"},
                               {"interstitial displayed inter-1", "interstitial hidden inter-1"},
                               {"rewarded displayed reward-1", "rewarded hidden reward-1"}},
                      ModeCase{"no-fill",
                               {"interstitial load-failed inter-1 " + kNoFill,
                                "rewarded load-failed reward-1 " + kNoFill},
                               {"interstitial display-failed inter-1 " + kNotReady},
                               {"rewarded display-failed reward-1 " + kNotReady}},
                      ModeCase{"fail-display",
                               {"interstitial loaded inter-1", "rewarded loaded reward-1"},
                               {"interstitial display-failed inter-1 " + kDisplayFailed},
                               {"rewarded display-failed reward-1 " + kDisplayFailed}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "early-close"
      // becomes "early_close".
      std::string name = info.param.mode;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name;
    });

TEST(AdNetworkFactory, SimModeWaitsForTheSettingsLatencyAndShowsAnOverlay) {
  MainQueue queue;
  std::string error;
  AdNetworkSettings settings;
  settings.load_latency_s = 2.0;
  settings.interstitial_countdown_s = 3.0;
  std::unique_ptr<AdNetwork> network = MakeAdNetwork("sim", settings, queue, 7, error);
  ASSERT_NE(network, nullptr) << error;
  AdEventLog log(*network);
  network->Initialize();
  network->LoadInterstitial("inter-1");

  // 1.5 of the 2.0 seconds have passed, so only the initialization arrives. The next 0.5 reaches
  // exactly 2.0, which is already enough for the load to complete.
  network->Update(1.5);
  queue.Drain();
  EXPECT_EQ(log.Take(), Lines{"initialized"});
  network->Update(0.5);
  queue.Drain();
  EXPECT_EQ(log.Take(), Lines{"interstitial loaded inter-1"});

  network->ShowInterstitial("inter-1");
  // Checked with ASSERT because the next line dereferences the optional.
  ASSERT_TRUE(network->Overlay().has_value());
  // No Update has run since the show, so the whole countdown is still left.
  EXPECT_DOUBLE_EQ(network->Overlay()->seconds_left, 3.0);
}

TEST(AdNetworkFactory, RefusesAnUnknownModeAndListsTheKnownOnes) {
  MainQueue queue;
  std::string error;
  EXPECT_EQ(MakeAdNetwork("loud", AdNetworkSettings{}, queue, 1, error), nullptr);
  // The error quotes the rejected name and lists valid modes; "early-close" stands in for that
  // list.
  EXPECT_NE(error.find("\"loud\""), std::string::npos) << error;
  EXPECT_NE(error.find("early-close"), std::string::npos) << error;
  // An empty name does not fall back to a default mode, and names are case-sensitive.
  EXPECT_EQ(MakeAdNetwork("", AdNetworkSettings{}, queue, 1, error), nullptr);
  EXPECT_EQ(MakeAdNetwork("SIM", AdNetworkSettings{}, queue, 1, error), nullptr);
}

TEST(AdNetworkFactory, MakesANetworkForEveryModeItLists) {
  MainQueue queue;
  std::istringstream names{std::string(AdModeNames())};
  std::string name;
  int count = 0;
  // std::ws drops the space after a comma, so "a, b" gives "a" and then "b" rather than " b".
  while (std::getline(names >> std::ws, name, ',')) {
    // Filled beforehand to show that a successful call clears the error left by an earlier one.
    std::string error = "stale";
    EXPECT_NE(MakeAdNetwork(name, AdNetworkSettings{}, queue, 1, error), nullptr) << name << ": " << error;
    EXPECT_TRUE(error.empty()) << name;
    ++count;
  }
  // "sim" and the four instant modes. This also catches a list that yields no names, where the
  // loop would check nothing; a new mode needs the number raised.
  EXPECT_EQ(count, 5);
}

struct BadSettingsCase {
  const char* field;
  AdNetworkSettings settings;
};

// Takes a pointer to a member so that each case changes one field and leaves the others at their
// valid defaults. The field named in the error can then only be the one changed.
AdNetworkSettings With(double AdNetworkSettings::*field, double value) {
  AdNetworkSettings settings;
  settings.*field = value;
  return settings;
}

TEST(AdNetworkFactory, RefusesUnusableSettingsNamingTheField) {
  // NaN compares false with everything, so a check like value < 0 || value > 1 would let it
  // through; infinity passes a check that only looks for negatives.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<BadSettingsCase> cases = {
      {"load_latency_s", With(&AdNetworkSettings::load_latency_s, -1.0)},
      {"load_latency_s", With(&AdNetworkSettings::load_latency_s, inf)},
      {"fill_rate", With(&AdNetworkSettings::fill_rate, 1.5)},
      {"fill_rate", With(&AdNetworkSettings::fill_rate, -0.1)},
      {"fill_rate", With(&AdNetworkSettings::fill_rate, nan)},
      {"interstitial_countdown_s", With(&AdNetworkSettings::interstitial_countdown_s, nan)},
      {"rewarded_countdown_s", With(&AdNetworkSettings::rewarded_countdown_s, -15.0)},
  };
  MainQueue queue;
  for (const BadSettingsCase& c : cases) {
    // Checked in a mode that does not use them too, so a bad file never goes unnoticed.
    for (const char* mode : {"sim", "reward"}) {
      std::string error;
      EXPECT_EQ(MakeAdNetwork(mode, c.settings, queue, 1, error), nullptr) << c.field << " in " << mode;
      EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
  }
}

TEST(AdNetworkSettings, AcceptsTheDefaultsAndTheEdgesOfEachRange) {
  EXPECT_EQ(AdNetworkSettings{}.FindProblem(), "");
  AdNetworkSettings edges;
  // The limits themselves are allowed: zero for the times, and both 0 and 1 for fill_rate.
  edges.load_latency_s = 0.0;
  edges.fill_rate = 0.0;
  edges.interstitial_countdown_s = 0.0;
  edges.rewarded_countdown_s = 0.0;
  EXPECT_EQ(edges.FindProblem(), "");
  edges.fill_rate = 1.0;
  EXPECT_EQ(edges.FindProblem(), "");
}

}  // namespace
}  // namespace pb
