// Pointer input as the player's screen delivers it: hit testing by drawing order, the rule that a
// press released outside its object is no click, and the ad overlay and splash that take taps.
#include "app/screen.h"

#include <gtest/gtest.h>

#include "platform/ads/simulated_network.h"
#include "platform/engine/button.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

// Two overlapping buttons under a panel root drawn later; "Glass" lies over everything but lets
// taps through; "Cover" is a root with a higher sort order over the right half of "Front".
constexpr const char* kScene = R"({"objects": [
  {"name": "Cover", "sort_order": 1, "pos": [900, 500], "size": [200, 400],
   "components": [{"type": "Image", "color": "#00000080"}]},
  {"name": "Canvas", "pos": [540, 960], "size": [1080, 1920], "components": [{"type": "Image", "raycast": false}],
   "children": [
     {"name": "Back", "pos": [0, -460], "size": [600, 400], "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "Front", "pos": [200, -460], "size": [600, 400], "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "Glass", "size": [1080, 1920], "components": [{"type": "Image", "raycast": false}]},
     {"name": "Far", "pos": [0, 500], "size": [300, 200], "components": [{"type": "Image"}, {"type": "Button"}]}
   ]}
]})";

class ScreenTest : public EngineFixture {
 protected:
  void Start() {
    WriteContent("scenes/S.json", kScene);
    LoadScene("S");
    for (const char* name : {"Back", "Front", "Far"})
      Find(std::string("Canvas/") + name).GetComponent<Button>()->AddListener([this, name] { clicks_.push_back(name); });
  }

  void TapAt(Screen& screen, Vec2 point) {
    screen.PointerDown(point);
    RunFrames(1);
    screen.PointerUp(point);
    RunFrames(1);
  }

  // A simulated network holding an interstitial with a countdown of 2 s, ready to show.
  std::unique_ptr<AdNetwork> NetworkWithAnAd() {
    AdNetworkSettings settings;
    settings.load_latency_s = 0;
    settings.interstitial_countdown_s = 2;
    auto network = std::make_unique<SimulatedNetwork>(settings, SimulatedNetwork::ShowMode::kOverlay, *queue_, 1);
    network->SetOnInterstitialClicked([this](const std::string&) { ad_clicks_++; });
    network->Initialize();
    network->LoadInterstitial("unit");
    return network;
  }
  std::unique_ptr<AdNetwork> NetworkShowingAnAd() {
    auto network = NetworkWithAnAd();
    network->ShowInterstitial("unit");
    return network;
  }

  std::vector<std::string> clicks_;
  int ad_clicks_ = 0;
};

TEST_F(ScreenTest, ATapGoesToTheTopMostObjectInDrawingOrder) {
  Start();
  Screen screen(*engine_, nullptr);
  TapAt(screen, {600, 500});   // Back and Front overlap here; Front is the later sibling
  TapAt(screen, {300, 500});   // Back alone
  TapAt(screen, {900, 500});   // Front, but under the later root Cover, which takes it
  TapAt(screen, {540, 1460});  // Far, under Glass, which lets taps through
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Front", "Back", "Far"}));
  EXPECT_EQ(engine_->HitTest({900, 500}), &Find("Cover"));

  Find("Canvas/Back").SetAsLastSibling();  // brought to the front
  TapAt(screen, {600, 500});
  EXPECT_EQ(clicks_.back(), "Back");
}

TEST_F(ScreenTest, APressReleasedOutsideItsObjectIsNoClickAndOneReleasedBackInsideIs) {
  Start();
  Screen screen(*engine_, nullptr);
  Button& far = *Find("Canvas/Far").GetComponent<Button>();
  screen.PointerDown({540, 1460});
  EXPECT_TRUE(far.is_pressed());
  screen.PointerUp({540, 1700});  // dragged off
  EXPECT_FALSE(far.is_pressed());
  screen.PointerDown({540, 1460});
  screen.PointerUp({300, 500});  // released over another button: neither is clicked
  EXPECT_TRUE(clicks_.empty());

  screen.PointerDown({540, 1460});
  screen.PointerUp({600, 1500});  // moved, but still inside
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Far"}));
}

TEST_F(ScreenTest, WhileAnAdOverlayIsUpItTakesEveryTapAndTheGameGetsNone) {
  Start();
  auto network = NetworkShowingAnAd();
  Screen screen(*engine_, network.get());
  ASSERT_TRUE(network->Overlay());

  TapAt(screen, {540, 1460});
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(ad_clicks_, 1);

  network->Update(2.5);  // the countdown runs out; the close button appears
  const AdRect close = network->Overlay()->close_rect;
  TapAt(screen, {close.x + close.width / 2, close.y + close.height / 2});
  EXPECT_FALSE(network->Overlay());
  TapAt(screen, {540, 1460});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Far"}));
}

TEST_F(ScreenTest, APressThatAnOverlayInterruptsEndsWithoutAClick) {
  Start();
  auto network = NetworkWithAnAd();
  Screen screen(*engine_, network.get());
  screen.PointerDown({540, 1460});
  network->ShowInterstitial("unit");
  screen.PointerUp({540, 1460});
  EXPECT_FALSE(Find("Canvas/Far").GetComponent<Button>()->is_pressed());
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(ad_clicks_, 0);  // the overlay never saw the press
}

TEST_F(ScreenTest, BackClosesTheOverlayAtOnce) {
  Start();
  auto network = NetworkShowingAnAd();
  Screen screen(*engine_, network.get());
  EXPECT_TRUE(screen.Back());
  EXPECT_FALSE(network->Overlay());
  EXPECT_FALSE(screen.Back());
}

TEST_F(ScreenTest, TapsDuringTheSplashAreDropped) {
  config_.splash_seconds = 1.0;
  MakeEngine();
  Start();
  Screen screen(*engine_, nullptr);
  TapAt(screen, {540, 1460});
  EXPECT_TRUE(clicks_.empty());
  RunSeconds(1.0);
  TapAt(screen, {540, 1460});
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Far"}));
}

}  // namespace
}  // namespace pb
