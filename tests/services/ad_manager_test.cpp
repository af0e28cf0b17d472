/*
 * Runs the ad service in a real scene against a scripted network and checks start-up, load
 * retries, interstitials, rewarded videos and settings. A typical test starts the scene, which
 * leaves one load of each kind waiting, answers a load, then makes a request or calls an event
 * handler directly and checks the recorded network calls. A queued outcome reaches the service
 * when frames run, so tests queue first and step frames afterwards. The settings tests call
 * Configure without loading a scene.
 */
#include "services/ad_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/text.h"
#include "services/dialog_manager.h"
#include "services/services_test_content.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

using Op = ScriptedNetwork::Op;
using Load = ScriptedNetwork::LoadOutcome;
using Show = ScriptedNetwork::ShowOutcome;

// 80 + 6 = 86 characters, the length Configure asks for, with letters, digits and an underscore so
// that each permitted kind is present.
const std::string kSdkKey = std::string(80, 'K') + "abc_09";
constexpr const char* kBanner = "00000000000000b1";
constexpr const char* kInter = "00000000000000a1";
constexpr const char* kRewarded = "00000000000000c1";

nlohmann::json TestSettings() {
  return {{"ads", {{"sdk_key", kSdkKey}, {"banner_unit", kBanner}, {"interstitial_unit", kInter}, {"rewarded_unit", kRewarded}}}};
}

// The real services prefab (ad service, dialog and overlay) alone in a scene, on a scripted network
// whose clock follows the game's.
class AdManagerTest : public EngineFixture {
 protected:
  AdManagerTest() {
    EXPECT_EQ(AdManager::Configure(TestSettings(), *engine_), "");
    CopyRealContent("prefabs/services.json");
    WriteContent("scenes/S.json", services_test::kServicesOnlyScene);
  }

  // Gives the network 1/60 s and then runs one game frame, in turn, so that times read from the
  // network's clock match the frames the game has run.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ads_->Update(1.0 / 60.0);
      RunFrames(1);
    }
  }
  // Adding 0.5 rounds to the nearest frame: 2.9 s comes to 174 frames even if the product falls
  // just under 174.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  // Starts the scene and lets the service come up; both loads are then waiting for an answer.
  void Start() {
    LoadScene("S");
    Frames(2);
  }
  // Answers the waiting load of `kind` and delivers the answer.
  void Answer(AdKind kind, Load outcome) {
    ads_->QueueLoad(kind, outcome);
    Frames(1);
  }
  size_t CountOf(Op op) { return ads_->CallsOf(op).size(); }
  AdManager& ads() { return *pb::Find<AdManager>(*engine_); }
  bool IsOverlayOn() { return Find("Services/Dialog/Loading").IsActiveInHierarchy(); }
  bool IsDialogOn() { return Find("Services/Dialog/Panel").IsActiveInHierarchy(); }

  // Fails the waiting load of `kind` and returns the game seconds until the next load of that kind.
  double FailAndTimeTheRetry(AdKind kind) {
    Op op = kind == AdKind::kRewarded ? Op::kLoadRewarded : Op::kLoadInterstitial;
    size_t loads = CountOf(op);
    Answer(kind, Load::Failed());
    double failed_at = ads_->Now();
    // 70 s of frames outlasts the longest wait, 64 s, so running out of them means no retry came,
    // reported as -1. After a retry the new load is itself waiting, so the helper can be called
    // again straight away.
    for (int frame = 0; frame < 70 * 60 && CountOf(op) == loads; ++frame) Frames(1);
    if (CountOf(op) == loads) return -1;
    return ads_->CallsOf(op).back().time_s - failed_at;
  }
};

// ---- start-up ----

TEST_F(AdManagerTest, StartUpPassesTheKeyThenInitialisesThenLoadsBothKinds) {
  LoadScene("S");
  Frames(2);
  const auto& calls = ads_->Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].op, Op::kSetSdkKey);
  EXPECT_EQ(calls[0].text, kSdkKey);
  EXPECT_EQ(calls[1].op, Op::kInitialize);
  EXPECT_EQ(calls[2].op, Op::kLoadInterstitial);
  EXPECT_EQ(calls[2].text, kInter);
  EXPECT_EQ(calls[3].op, Op::kLoadRewarded);
  EXPECT_EQ(calls[3].text, kRewarded);
}

TEST_F(AdManagerTest, NothingLoadsBeforeTheServiceReportsItIsReady) {
  // Must come before the scene loads, or the initialisation would be answered during the first
  // frames.
  ads_->HoldInitialization();
  LoadScene("S");
  Seconds(5);
  EXPECT_EQ(CountOf(Op::kLoadInterstitial), 0u);
  EXPECT_EQ(CountOf(Op::kCreateBanner), 0u);
  ads_->CompleteInitialization();
  Frames(1);
  EXPECT_EQ(CountOf(Op::kLoadInterstitial), 1u);
  EXPECT_EQ(CountOf(Op::kLoadRewarded), 1u);
}

TEST_F(AdManagerTest, TheBannerComesThreeSecondsAfterInitialisationWithABlackBackground) {
  ads_->HoldInitialization();
  LoadScene("S");
  Seconds(4);
  ads_->CompleteInitialization();
  Frames(1);
  double ready_at = ads_->Now();
  // 2.9 s and then 0.2 s are 174 and 12 frames, on either side of the three-second mark at frame
  // 180.
  Seconds(2.9);
  EXPECT_EQ(CountOf(Op::kCreateBanner), 0u);
  Seconds(0.2);

  auto created = ads_->CallsOf(Op::kCreateBanner);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].text, kBanner);
  EXPECT_NEAR(created[0].time_s - ready_at, 3.0, 1.5 / 60);
  auto colored = ads_->CallsOf(Op::kSetBannerBackgroundColor);
  ASSERT_EQ(colored.size(), 1u);
  EXPECT_EQ(colored[0].text, kBanner);
  EXPECT_EQ(colored[0].color, (AdColor{0, 0, 0, 255}));
  Seconds(10);
  EXPECT_EQ(CountOf(Op::kCreateBanner), 1u);
}

// ---- load retries ----

TEST_F(AdManagerTest, RewardedLoadFailuresBackOffTwoToSixtyFourSecondsAndASuccessResetsTheWait) {
  Start();
  // The wait is 2 to the power of the failure count, with the power held at 6: failures 1, 2 and 3
  // give 2, 4 and 8 s, while the sixth and seventh both give 64. Each round leaves a fresh load
  // for the next one to fail.
  for (double expected : {2, 4, 8, 16, 32, 64, 64}) {
    SCOPED_TRACE("retry after " + std::to_string(expected) + " s");
    EXPECT_NEAR(FailAndTimeTheRetry(AdKind::kRewarded), expected, 1.5 / 60);
  }
  Answer(AdKind::kRewarded, Load::Loaded());
  EXPECT_EQ(ads().m_retryAttempt, 0);
  // The next load comes with the next use: a video that fails to display is reloaded at once.
  ads_->QueueShow(AdKind::kRewarded, Show::DisplayFailed());
  // The failed display starts a new load, which the last line then fails. A wait of 2 s instead of
  // 64 shows that the counter started over.
  ads().RequestMovie([] {}, [] {});
  Frames(1);
  EXPECT_NEAR(FailAndTimeTheRetry(AdKind::kRewarded), 2, 1.5 / 60);
}

TEST_F(AdManagerTest, EachFailureIsTracedWithItsRetryDelay) {
  Start();
  FailAndTimeTheRetry(AdKind::kInterstitial);
  FailAndTimeTheRetry(AdKind::kInterstitial);
  std::vector<double> delays;
  for (const auto& line : TraceOf("ad"))
    if (line["action"] == "load_failed") delays.push_back(line["retry_s"].get<double>());
  EXPECT_EQ(delays, (std::vector<double>{2, 4}));
}

TEST_F(AdManagerTest, InterstitialFailuresDoNotLengthenTheRewardedWait) {
  Start();
  // retryAttempt counts interstitial failures and m_retryAttempt rewarded ones. These five take 2
  // + 4 + 8 + 16 + 32 = 62 s, while the rewarded load stays waiting; its first failure then waits
  // 2 s, and the interstitial's sixth waits 64.
  for (int i = 0; i < 5; ++i) FailAndTimeTheRetry(AdKind::kInterstitial);
  EXPECT_EQ(ads().retryAttempt, 5);
  EXPECT_NEAR(FailAndTimeTheRetry(AdKind::kRewarded), 2, 1.5 / 60);
  EXPECT_NEAR(FailAndTimeTheRetry(AdKind::kInterstitial), 64, 1.5 / 60);
}

// ---- interstitial ----

TEST_F(AdManagerTest, RequestInterBeforeTheFirstLoadShowsNothingAndRequestsNothing) {
  Start();
  size_t calls = ads_->Calls().size();
  ads().RequestInter();
  EXPECT_EQ(CountOf(Op::kShowInterstitial), 0u);
  EXPECT_EQ(CountOf(Op::kLoadInterstitial), 1u);
  EXPECT_EQ(ads_->Calls().size(), calls + 1);  // only the ready question
}

TEST_F(AdManagerTest, ALoadedInterstitialIsShownAndReloadedAtOnceWhenClosed) {
  Start();
  Answer(AdKind::kInterstitial, Load::Loaded());
  ads_->QueueShow(AdKind::kInterstitial, Show::DisplayedThenHidden());
  ads().RequestInter();
  ASSERT_EQ(CountOf(Op::kShowInterstitial), 1u);
  EXPECT_EQ(ads_->CallsOf(Op::kShowInterstitial)[0].text, kInter);
  Frames(1);
  EXPECT_EQ(CountOf(Op::kLoadInterstitial), 2u);
}

TEST_F(AdManagerTest, AFailedDisplayReloadsAtOnceWithoutTouchingTheCounter) {
  Start();
  FailAndTimeTheRetry(AdKind::kInterstitial);
  FailAndTimeTheRetry(AdKind::kInterstitial);
  // The third failure is left with its retry still 8 s away. The handler is then called with no
  // frame in between, so the additional load can come only from the handler.
  Answer(AdKind::kInterstitial, Load::Failed());
  ASSERT_EQ(ads().retryAttempt, 3);
  size_t loads = CountOf(Op::kLoadInterstitial);
  ads().InterstitialFailedToDisplayEvent(kInter, kAdErrorDisplayFailed);
  EXPECT_EQ(CountOf(Op::kLoadInterstitial), loads + 1);
  EXPECT_EQ(ads().retryAttempt, 3);
}

// ---- rewarded video ----

class RewardedTest : public AdManagerTest {
 protected:
  std::vector<std::string> ran;
  // The closure has its own copy of the name but points to the fixture, so it must not run after
  // the test has ended.
  std::function<void()> Note(std::string what) {
    return [this, what] { ran.push_back(what); };
  }
  void StartWithVideoReady() {
    Start();
    Answer(AdKind::kRewarded, Load::Loaded());
  }
};

TEST_F(RewardedTest, WithNothingReadyTheFailureRunsFirstThenTheOverlayGoesThenTheMessageShows) {
  Start();
  // Both flags start at the opposite of what is expected, so the checks also fail if the callback
  // never runs.
  bool was_overlay_on = false;
  bool was_dialog_on = true;
  ads().RequestMovie(Note("reward"), [&] {
    ran.push_back("failed");
    was_overlay_on = IsOverlayOn();
    was_dialog_on = IsDialogOn();
  });

  // No frame has run since the request, so the whole sequence takes place inside RequestMovie: the
  // callback sees the overlay on and the dialog closed, and by the time the call returns the two
  // have swapped.
  EXPECT_EQ(ran, (std::vector<std::string>{"failed"}));
  EXPECT_TRUE(was_overlay_on);
  EXPECT_FALSE(was_dialog_on);
  EXPECT_FALSE(IsOverlayOn());
  EXPECT_TRUE(IsDialogOn());
  EXPECT_EQ(Find("Services/Dialog/Panel/Message").GetComponent<Text>()->text, "Rewarded ad failed to display");
  EXPECT_EQ(Find("Services/Dialog/Panel/Ok/Label").GetComponent<Text>()->text, "OK");
  EXPECT_FALSE(Find("Services/Dialog/Panel/Cancel").IsActiveInHierarchy());
  EXPECT_EQ(CountOf(Op::kShowRewarded), 0u);
  EXPECT_EQ(CountOf(Op::kLoadRewarded), 1u);
}

TEST_F(RewardedTest, PressingOkOnTheFailureMessageOnlyClosesIt) {
  Start();
  ads().RequestMovie(Note("reward"), Note("failed"));
  size_t calls = ads_->Calls().size();
  Tap("Services/Dialog/Panel/Ok");
  EXPECT_FALSE(IsDialogOn());
  EXPECT_EQ(ran, (std::vector<std::string>{"failed"}));
  EXPECT_EQ(ads_->Calls().size(), calls);
}

TEST_F(RewardedTest, TheRewardRunsOnlyWhenTheRewardEventArrivesAndClosingThenOnlyReloads) {
  StartWithVideoReady();
  ads().RequestMovie(Note("reward"), Note("failed"));
  ASSERT_EQ(CountOf(Op::kShowRewarded), 1u);
  EXPECT_EQ(ads_->CallsOf(Op::kShowRewarded)[0].text, kRewarded);
  EXPECT_FALSE(IsOverlayOn());
  Frames(10);
  EXPECT_TRUE(ran.empty());

  // The script stops at the reward and leaves out the closing, which separates the two effects:
  // the reward runs with the load count still at 1, and the direct dismissal below raises it to 2
  // without paying again.
  ads_->QueueShow(AdKind::kRewarded, Show{{ScriptedNetwork::ShowStep::Displayed(),
                                           ScriptedNetwork::ShowStep::ReceivedReward(AdReward{"coin", 1})}});
  Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"reward"}));
  EXPECT_EQ(CountOf(Op::kLoadRewarded), 1u);

  ads().OnRewardedAdDismissedEvent(kRewarded);
  EXPECT_EQ(ran, (std::vector<std::string>{"reward"}));
  EXPECT_EQ(CountOf(Op::kLoadRewarded), 2u);
}

struct NoCallbackCase {
  const char* name;
  Show outcome;
};

class RewardedWithoutCallback : public RewardedTest, public ::testing::WithParamInterface<NoCallbackCase> {};

// A video that was ready but fails on display differs from a request that finds nothing ready:
// only the latter runs the failure callback and opens the message.
TEST_P(RewardedWithoutCallback, RunsNeitherCallbackLeavesTheOverlayOffShowsNoMessageAndReloads) {
  StartWithVideoReady();
  ads_->QueueShow(AdKind::kRewarded, GetParam().outcome);
  ads().RequestMovie(Note("reward"), Note("failed"));
  Frames(2);
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(IsOverlayOn());
  EXPECT_FALSE(IsDialogOn());
  EXPECT_EQ(CountOf(Op::kLoadRewarded), 2u);
}

INSTANTIATE_TEST_SUITE_P(AdManager, RewardedWithoutCallback,
                         ::testing::Values(NoCallbackCase{"ClosedEarly", Show::ClosedEarly()},
                                           NoCallbackCase{"FailedToDisplay", Show::DisplayFailed()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardedTest, OfTwoRequestsInARowOnlyTheSecondsCallbacksCanRun) {
  StartWithVideoReady();
  ads().RequestMovie(Note("first reward"), Note("first failed"));
  // The video is on screen and used up, so the second request finds nothing ready.
  ads().RequestMovie(Note("second reward"), Note("second failed"));
  // The outcome plays on the first request's video, the only one shown, yet the reward goes to the
  // second's callback: a later request replaces the stored callbacks even when it fails.
  ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
  Frames(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"second failed", "second reward"}));
}

TEST_F(RewardedTest, TheOverlayGoesOffWhenTheVideoShowsIsClickedOrPays) {
  StartWithVideoReady();
  ads().RequestMovie(Note("reward"), Note("failed"));
  // These two handlers share a signature; the reward handler also takes an AdReward, so it is
  // called separately. The overlay is switched on before each call so that each handler has to
  // turn it off itself.
  for (auto handler : {&AdManager::OnRewardedAdDisplayedEvent, &AdManager::OnRewardedAdClickedEvent}) {
    pb::Find<DialogManager>(*engine_)->Loading(true);
    (ads().*handler)(kRewarded);
    EXPECT_FALSE(IsOverlayOn());
  }
  pb::Find<DialogManager>(*engine_)->Loading(true);
  ads().OnRewardedAdReceivedRewardEvent(kRewarded, AdReward{"coin", 1});
  EXPECT_FALSE(IsOverlayOn());
  EXPECT_EQ(ran, (std::vector<std::string>{"reward"}));
}

TEST_F(RewardedTest, TheRequestsAreTraced) {
  StartWithVideoReady();
  ads_->QueueShow(AdKind::kRewarded, Show::FullReward());
  ads().RequestMovie(Note("reward"), Note("failed"));
  Frames(1);
  std::vector<std::string> actions;
  // Filtering by kind drops the interstitial's own start-up load. The first load here is the
  // start-up's, the last the reload after hiding.
  for (const auto& line : TraceOf("ad"))
    if (line["kind"] == "rewarded") actions.push_back(line["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"load", "loaded", "show", "displayed", "reward", "hidden", "load"}));
}

// ---- placement ----

TEST_F(AdManagerTest, ACopyArrivingWithALaterSceneNeverTouchesTheService) {
  Start();
  AdManager* first = &ads();
  LoadScene("S");
  Frames(5);
  EXPECT_EQ(CountOf(Op::kInitialize), 1u);
  EXPECT_EQ(CountOf(Op::kLoadRewarded), 1u);
  EXPECT_EQ(pb::Find<AdManager>(*engine_), first);
  // The handlers are still the first copy's.
  Answer(AdKind::kRewarded, Load::Failed());
  EXPECT_EQ(first->m_retryAttempt, 1);
}

// ---- settings ----

struct BadSettingsCase {
  const char* name;
  nlohmann::json ads;
  const char* error;
};

class AdSettingsRejects : public EngineFixture, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(AdSettingsRejects, AValueOfTheWrongFormAndNamesIt) {
  nlohmann::json settings = TestSettings();
  // Only the listed keys change, so the error must come from them. A null has no items and skips
  // the loop.
  for (auto& [key, value] : GetParam().ads.items()) settings["ads"][key] = value;
  if (GetParam().ads.is_null()) settings["ads"] = 3;
  EXPECT_EQ(AdManager::Configure(settings, *engine_), GetParam().error);
  // With the numeric unit the key itself is valid, yet it must not be stored when another value is
  // refused.
  EXPECT_EQ(GameState::Of(*engine_).ad_settings.sdk_key, "");
}

// Each case breaks one rule. 85 letters and a dash make 86 characters, so the length passes and
// only the dash is refused; the upper-case unit likewise has the right 16. Messages about length
// or characters give a count, those about type quote the value.
INSTANTIATE_TEST_SUITE_P(
    AdManager, AdSettingsRejects,
    ::testing::Values(
        BadSettingsCase{"NotAnObject", nullptr, "settings.json: ads: expected an object, got 3"},
        BadSettingsCase{"ShortKey", {{"sdk_key", "abc"}},
                        "settings.json: ads.sdk_key: expected 86 letters, digits or underscores, got 3 characters"},
        BadSettingsCase{"KeyWithADash", {{"sdk_key", std::string(85, 'a') + "-"}},
                        "settings.json: ads.sdk_key: expected 86 letters, digits or underscores, got 86 characters "
                        "with others among them"},
        BadSettingsCase{"UpperCaseUnit", {{"banner_unit", "00000000000000AB"}},
                        "settings.json: ads.banner_unit: expected 16 lower-case hexadecimal digits, got 16 "
                        "characters with others among them"},
        BadSettingsCase{"NumberUnit", {{"rewarded_unit", 12}},
                        "settings.json: ads.rewarded_unit: expected a string of lower-case hexadecimal digits, got 12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdManagerTest, TheSettingsBecomeTheComponentsUnitIds) {
  Start();
  EXPECT_EQ(ads().bannerAdUnitId, kBanner);
  // adUnitId belongs to the interstitial and m_adUnitId to the rewarded video, the same pairing as
  // the retry counters.
  EXPECT_EQ(ads().adUnitId, kInter);
  EXPECT_EQ(ads().m_adUnitId, kRewarded);
}

TEST(AdSettingsFile, TheGamesSettingsFileHasAdSettingsOfTheRightForm) {
  auto text = Resources::ReadFile(std::filesystem::path(PB_SOURCE_DIR) / "content" / "settings.json");
  ASSERT_TRUE(text.has_value());
  // The last two arguments make a syntax error throw and let the parser skip comments in the file.
  auto settings = nlohmann::json::parse(*text, nullptr, true, true);
  AdSettings read;
  EXPECT_EQ(AdManager::Configure(settings, read), "");
  EXPECT_EQ(read.sdk_key.size(), 86u);
}

}  // namespace
}  // namespace pb
