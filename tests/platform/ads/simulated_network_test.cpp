/*
 * Drives the simulated ad network through its public calls and checks the lines that its events
 * leave in a log. State such as readiness or the overlay is read straight from the network, while
 * events wait in a main queue and reach the log only when that queue is drained. Time moves only
 * through Update, so the tests decide exactly when a load is answered or a countdown ends. The
 * fixture starts from an initialized network with a one-second latency; tests that need other
 * settings, a fresh network or a particular seed build their own.
 */
#include "platform/ads/simulated_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_event_log.h"

namespace pb {
namespace {

using ads_test::AdEventLog;
using Lines = std::vector<std::string>;
using ShowMode = SimulatedNetwork::ShowMode;

// The default fill rate of 1.0 makes loads succeed, so only the tests about filling have to allow
// for a miss. The tests below rely on the countdowns of 5 and 15 seconds by number.
AdNetworkSettings Settings(double latency_s, double fill_rate = 1.0) {
  AdNetworkSettings settings;
  settings.load_latency_s = latency_s;
  settings.fill_rate = fill_rate;
  settings.interstitial_countdown_s = 5.0;
  settings.rewarded_countdown_s = 15.0;
  return settings;
}

// A started network in overlay mode with its events logged.
class SimulatedNetworkTest : public ::testing::Test {
 protected:
  // The log is attached before Initialize runs, so it catches the "initialized" event; the drain
  // and Take discard it, and each test begins with an empty log.
  SimulatedNetworkTest() : network_(Settings(1.0), ShowMode::kOverlay, queue_, 42), log_(network_) {
    network_.Initialize();
    queue_.Drain();
    log_.Take();
  }

  // Advances in frames of 1/60 s, as the frame loop does.
  void Play(double seconds) {
    // Adding 0.5 rounds to the nearest frame. A product such as 14.9 * 60 may land just below 894,
    // and plain truncation would then lose a frame.
    int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
      network_.Update(1.0 / 60.0);
      queue_.Drain();
    }
  }

  // Requests are answered in the order they were made. The ASSERT returns only from this helper,
  // so a failure here is recorded but does not end the calling test.
  void LoadBoth() {
    network_.LoadInterstitial("inter-1");
    network_.LoadRewarded("reward-1");
    Play(1.0);
    ASSERT_EQ(log_.Take(), (Lines{"interstitial loaded inter-1", "rewarded loaded reward-1"}));
  }

  Lines Drained() {
    queue_.Drain();
    return log_.Take();
  }

  // Declaration order matters: the network is built with the queue and the log with the network,
  // so each must exist before the next and outlive it on destruction.
  MainQueue queue_;
  SimulatedNetwork network_;
  AdEventLog log_;
};

TEST_F(SimulatedNetworkTest, AnswersALoadOnlyOnceItsLatencyHasPassedInGameTime) {
  network_.LoadInterstitial("inter-1");
  // Nine steps of 0.1 s reach 0.9 s, still short of the one-second latency. Draining each time
  // shows that nothing was queued early.
  for (int frame = 1; frame < 10; ++frame) {
    network_.Update(0.1);
    queue_.Drain();
    ASSERT_TRUE(log_.Lines().empty()) << "answered early, at frame " << frame;
    ASSERT_FALSE(network_.IsInterstitialReady("inter-1"));
  }
  // Ten steps of 0.1 s add up to a hair under one second in binary; that still is the second.
  network_.Update(0.1);
  // Readiness changes inside Update, ahead of the event: code that polls sees the ad before the
  // callback has run.
  EXPECT_TRUE(network_.IsInterstitialReady("inter-1"));
  EXPECT_TRUE(log_.Lines().empty()) << "must wait for the drain";
  EXPECT_EQ(Drained(), Lines{"interstitial loaded inter-1"});
}

TEST_F(SimulatedNetworkTest, DoesNotAdvanceForAZeroOrNegativeStep) {
  network_.LoadRewarded("reward-1");
  network_.Update(0.0);
  // If the negative step counted, the load would need six seconds in all, and the single second
  // played below would not bring its answer.
  network_.Update(-5.0);
  EXPECT_TRUE(Drained().empty());
  Play(1.0);
  EXPECT_EQ(log_.Take(), Lines{"rewarded loaded reward-1"});
}

TEST_F(SimulatedNetworkTest, KeepsOneAdPerUnitAndAnswersARepeatedRequestOnce) {
  network_.LoadInterstitial("inter-1");
  network_.LoadInterstitial("inter-1");
  // The second request joins the one still pending, so one latency yields one event rather than
  // two.
  Play(1.0);
  EXPECT_EQ(log_.Take(), Lines{"interstitial loaded inter-1"});

  // Asking again while one is held answers at once and keeps it.
  network_.LoadInterstitial("inter-1");
  // No Update comes between the request and this drain, so a held ad is answered without waiting
  // out the latency again.
  EXPECT_EQ(Drained(), Lines{"interstitial loaded inter-1"});
  EXPECT_TRUE(network_.IsInterstitialReady("inter-1"));

  // Kinds and units are held apart.
  EXPECT_FALSE(network_.IsRewardedReady("inter-1"));
  EXPECT_FALSE(network_.IsInterstitialReady("inter-2"));
}

TEST_F(SimulatedNetworkTest, ShowsAnInterstitialAsAnOverlayThatClosesOnlyAfterItsCountdown) {
  LoadBoth();
  network_.ShowInterstitial("inter-1");
  // Showing uses up the held ad immediately, before the displayed event is delivered; another show
  // needs another load.
  EXPECT_FALSE(network_.IsInterstitialReady("inter-1"));
  EXPECT_EQ(Drained(), Lines{"interstitial displayed inter-1"});

  std::optional<AdOverlay> overlay = network_.Overlay();
  ASSERT_TRUE(overlay.has_value());
  EXPECT_EQ(overlay->kind, AdKind::kInterstitial);
  EXPECT_EQ(overlay->ad_unit_id, "inter-1");
  EXPECT_FALSE(overlay->title.empty());
  EXPECT_DOUBLE_EQ(overlay->seconds_left, 5.0);
  EXPECT_FALSE(overlay->is_close_shown);
  // Both taps below aim at the centre of this one rectangle, so only the elapsed time can make
  // their results differ.
  const AdRect close = overlay->close_rect;
  const float close_x = close.x + close.width / 2;
  const float close_y = close.y + close.height / 2;
  EXPECT_GE(close.x, 0.0f);
  EXPECT_LE(close.x + close.width, kAdCanvasWidth);

  // Before the countdown ends the button is not there: a tap on its place is a tap on the ad.
  Play(2.0);
  // The tolerance absorbs the rounding of 120 added steps of 1/60 s; 5 - 2 leaves 3.
  EXPECT_NEAR(network_.Overlay()->seconds_left, 3.0, 1e-6);
  EXPECT_TRUE(network_.TapAt(close_x, close_y));
  EXPECT_EQ(Drained(), Lines{"interstitial clicked inter-1"});
  // A click reports itself but leaves the overlay up, with its countdown still running.
  ASSERT_TRUE(network_.Overlay().has_value());

  Play(3.0);
  overlay = network_.Overlay();
  ASSERT_TRUE(overlay.has_value());
  EXPECT_TRUE(overlay->is_close_shown);
  // Compared exactly, unlike the value after two seconds: at the end of the countdown it must read
  // zero, with no leftover or negative fraction from 300 summed frames.
  EXPECT_EQ(overlay->seconds_left, 0.0);
  EXPECT_TRUE(network_.TapAt(close_x, close_y));
  EXPECT_FALSE(network_.Overlay().has_value());
  EXPECT_EQ(Drained(), Lines{"interstitial hidden inter-1"});
}

TEST_F(SimulatedNetworkTest, TakesNoInputWhileNothingCoversTheGame) {
  // False means the ad layer did not take the input. With no overlay, both ways of closing must
  // decline and queue no event.
  EXPECT_FALSE(network_.TapAt(100.0f, 100.0f));
  EXPECT_FALSE(network_.PressClose());
  EXPECT_TRUE(Drained().empty());
}

struct RewardedCloseCase {
  const char* name;
  double watched_s;
  bool is_closed_by_button;  // otherwise by the back action
  Lines events_on_close;

  // GoogleTest finds this by argument-dependent lookup and prints the case name in messages
  // instead of the raw bytes of the struct.
  friend void PrintTo(const RewardedCloseCase& c, std::ostream* os) { *os << c.name; }
};

class SimulatedRewardedClose : public SimulatedNetworkTest,
                               public ::testing::WithParamInterface<RewardedCloseCase> {};

TEST_P(SimulatedRewardedClose, PaysOnlyForAVideoWatchedToTheEndOfItsCountdown) {
  const RewardedCloseCase& c = GetParam();
  LoadBoth();
  network_.ShowRewarded("reward-1");
  EXPECT_EQ(Drained(), Lines{"rewarded displayed reward-1"});

  Play(c.watched_s);
  // Lines looks at the log without emptying it. Play has already drained every frame, so an early
  // reward would be visible here.
  EXPECT_TRUE(log_.Lines().empty()) << "the reward comes with the close, not before";
  if (c.is_closed_by_button) {
    const AdRect close = network_.Overlay()->close_rect;
    // One unit in from the corner lies inside the button, away from any question of whether its
    // edges count.
    ASSERT_TRUE(network_.TapAt(close.x + 1, close.y + 1));
  } else {
    ASSERT_TRUE(network_.PressClose());
  }
  EXPECT_FALSE(network_.Overlay().has_value());
  EXPECT_EQ(Drained(), c.events_on_close);
}

// The cases sit on both sides of the boundary: 14.9 s is 894 frames and pays nothing, 15.0 s is
// 900 frames and pays. Closing by button or by back makes no difference to the reward, which is
// always reported before hidden.
INSTANTIATE_TEST_SUITE_P(
    Closes, SimulatedRewardedClose,
    ::testing::Values(RewardedCloseCase{"BackAtOnce", 0.0, false, {"rewarded hidden reward-1"}},
                      RewardedCloseCase{"BackJustBeforeTheEnd", 14.9, false, {"rewarded hidden reward-1"}},
                      RewardedCloseCase{"BackAtTheEnd",
                                        15.0,
                                        false,
                                        {"rewarded reward reward-1 reward 1", "rewarded hidden reward-1"}},
                      RewardedCloseCase{"ButtonAfterTheEnd",
                                        20.0,
                                        true,
                                        {"rewarded reward reward-1 reward 1", "rewarded hidden reward-1"}}),
    [](const ::testing::TestParamInfo<RewardedCloseCase>& info) { return std::string(info.param.name); });

TEST_F(SimulatedNetworkTest, ReportsDisplayFailedForAShowWithNothingLoadedOrWhileAnotherIsUp) {
  network_.ShowRewarded("reward-1");
  EXPECT_EQ(Drained(), Lines{"rewarded display-failed reward-1 " + std::to_string(kAdErrorNotReady)});
  EXPECT_FALSE(network_.Overlay().has_value());

  LoadBoth();
  network_.ShowInterstitial("inter-1");
  // The rewarded ad is loaded, so the refusal can only come from the interstitial already on
  // screen.
  network_.ShowRewarded("reward-1");
  EXPECT_EQ(Drained(), (Lines{"interstitial displayed inter-1",
                              "rewarded display-failed reward-1 " + std::to_string(kAdErrorAlreadyShowing)}));
  EXPECT_EQ(network_.Overlay()->kind, AdKind::kInterstitial);
  EXPECT_TRUE(network_.IsRewardedReady("reward-1")) << "a refused show keeps the loaded ad";
}

// Even a refusal travels through the queue: the caller hears of it at the next drain.
TEST(SimulatedNetwork, RefusesLoadsBeforeInitialize) {
  MainQueue queue;
  SimulatedNetwork network(Settings(0.0), ShowMode::kOverlay, queue, 1);
  AdEventLog log(network);
  network.LoadInterstitial("inter-1");
  queue.Drain();
  EXPECT_EQ(log.Take(), Lines{"interstitial load-failed inter-1 " + std::to_string(kAdErrorNotInitialized)});
  EXPECT_FALSE(network.IsInterstitialReady("inter-1"));
}

TEST(SimulatedNetwork, KeepsTheSdkKeyItIsGiven) {
  MainQueue queue;
  SimulatedNetwork network(Settings(0.0), ShowMode::kOverlay, queue, 1);
  network.SetSdkKey("key-from-settings");
  EXPECT_EQ(network.SdkKey(), "key-from-settings");
}

TEST(SimulatedNetwork, OffersTheCloseButtonAtOnceWithAZeroCountdown) {
  MainQueue queue;
  AdNetworkSettings settings = Settings(0.0);
  settings.rewarded_countdown_s = 0.0;
  SimulatedNetwork network(settings, ShowMode::kOverlay, queue, 1);
  AdEventLog log(network);
  network.Initialize();
  network.LoadRewarded("reward-1");
  // Nothing is updated or drained between load and show, so with zero latency the ad must be ready
  // by the time the load call returns.
  network.ShowRewarded("reward-1");
  ASSERT_TRUE(network.Overlay().has_value());
  EXPECT_TRUE(network.Overlay()->is_close_shown);
  network.PressClose();
  queue.Drain();
  EXPECT_EQ(log.Take(), (Lines{"initialized", "rewarded loaded reward-1", "rewarded displayed reward-1",
                               "rewarded reward reward-1 reward 1", "rewarded hidden reward-1"}));
}

// Fills of `loads` requests answered at once, one character per load.
std::string FillPattern(double fill_rate, uint64_t seed, int loads) {
  MainQueue queue;
  SimulatedNetwork network(Settings(0.0, fill_rate), ShowMode::kOverlay, queue, seed);
  std::string pattern;
  network.SetOnInterstitialLoaded([&](const std::string&) { pattern += 'x'; });
  network.SetOnInterstitialLoadFailed([&](const std::string&, int code) {
    EXPECT_EQ(code, kAdErrorNoFill);
    pattern += '.';
  });
  network.Initialize();
  for (int i = 0; i < loads; ++i) {
    // Each request names a new unit. A repeated one that had filled would be answered from the
    // held ad and would not test the fill rate again.
    network.LoadInterstitial("inter-" + std::to_string(i));
    queue.Drain();
  }
  return pattern;
}

TEST(SimulatedNetwork, FillsLoadsAtTheSettingsRateRepeatablyForASeed) {
  const std::string first = FillPattern(0.5, 9, 400);
  EXPECT_EQ(FillPattern(0.5, 9, 400), first);
  EXPECT_NE(FillPattern(0.5, 10, 400), first);
  // At a rate of 0.5, 400 loads should fill about 200 with a standard deviation of 10, so these
  // bounds lie six deviations out. The seed is fixed, so the result does not vary between runs.
  const auto filled = std::count(first.begin(), first.end(), 'x');
  EXPECT_GT(filled, 140);
  EXPECT_LT(filled, 260);

  // The extremes must be exact: a rate of 1.0 never misses and 0.0 never fills, whatever the
  // generator draws.
  EXPECT_EQ(FillPattern(1.0, 9, 50), std::string(50, 'x'));
  EXPECT_EQ(FillPattern(0.0, 9, 50), std::string(50, '.'));
}

TEST(SimulatedNetwork, PutsTheBannerAtTheBottomCentreOnceCreated) {
  MainQueue queue;
  SimulatedNetwork network(Settings(0.0), ShowMode::kOverlay, queue, 1);
  EXPECT_FALSE(network.Banner().has_value());

  network.CreateBanner("banner-1", BannerPosition::kBottomCenter);
  network.SetBannerBackgroundColor("banner-1", AdColor{0, 0, 0, 255});
  network.SetBannerBackgroundColor("banner-2", AdColor{255, 0, 0, 255});  // no such banner
  std::optional<BannerState> banner = network.Banner();
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(banner->ad_unit_id, "banner-1");
  EXPECT_TRUE(banner->is_shown) << "visible without a separate show request";
  EXPECT_EQ(banner->background, (AdColor{0, 0, 0, 255}));
  EXPECT_FLOAT_EQ(banner->rect.x + banner->rect.width / 2, kAdCanvasWidth / 2);
  EXPECT_FLOAT_EQ(banner->rect.y + banner->rect.height, kAdCanvasHeight);
  EXPECT_GT(banner->rect.width, 0.0f);
  EXPECT_LE(banner->rect.width, kAdCanvasWidth);

  network.HideBanner("banner-1");
  EXPECT_FALSE(network.Banner()->is_shown);
  network.ShowBanner("banner-1");
  EXPECT_TRUE(network.Banner()->is_shown);
  // This test never drains the queue, so an event from any of the banner calls above would still
  // be in it.
  EXPECT_TRUE(queue.IsEmpty()) << "the banner sends no events";
}

}  // namespace
}  // namespace pb
