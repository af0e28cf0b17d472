// The frame step that every runner calls: a frame that would show what is already on screen is
// not drawn again, anything that changes is, and a runner can ask for a frame to be redrawn.
#include "app/frame_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/grow_to_text.h"

namespace pb {
namespace {

class CountingRenderer : public NullRenderer {
 public:
  void BeginFrame(Color) override { ++begins; }
  void PrepareFirstFrame(const DrawList&) override { ++first_frame_requests; }
  bool WaitForLatePictures() override {
    ++late_waits;
    return late_waits == 1 && has_late_first_frame;
  }
  void EndFrame() override {
    ++presents;
    had_stand_in = stand_ins > 0;
    if (had_stand_in) --stand_ins;
  }
  // Every text takes this height, as long as some text in some language can.
  float TextHeight(const std::string&, float, const TextStyle&) override { return text_height; }
  bool HasStandIns() const override { return had_stand_in; }
  int presents = 0;
  int begins = 0;
  int first_frame_requests = 0;
  int late_waits = 0;
  bool has_late_first_frame = false;  // the first frame leaves a picture out until waited for
  float text_height = 0;
  int stand_ins = 0;  // how many of the next frames draw a stand-in picture
  bool had_stand_in = false;
};

class FrameStepTest : public ::testing::Test {
 protected:
  void Start(const std::string& scene) {
    SessionSetup setup;
    setup.options.is_headless = true;
    setup.options.content_dir = std::string(PB_SOURCE_DIR) + "/content";
    setup.options.scene = scene;
    setup.is_scripted = true;
    session_ = std::make_unique<GameSession>(setup);
    ASSERT_EQ(session_->Start(), "");
    step_ = std::make_unique<FrameStep>(*session_, &renderer_);
  }
  int PresentsIn(int frames) {
    const int before = renderer_.presents;
    for (int n = 0; n < frames; ++n) EXPECT_EQ(step_->Run(kFixedFrameSeconds), "");
    return renderer_.presents - before;
  }

  CountingRenderer renderer_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<FrameStep> step_;
};

TEST_F(FrameStepTest, AStillScreenIsDrawnOnceUntilSomethingChangesOrARedrawIsAsked) {
  Start("StageSelect");
  PresentsIn(600);  // the scene settles (its banner ad arrives)
  EXPECT_EQ(PresentsIn(60), 0);

  step_->Redraw();
  EXPECT_EQ(PresentsIn(60), 1);

  session_->engine().FindPath("Canvas")->SetActive(false);
  EXPECT_EQ(PresentsIn(1), 1);
  EXPECT_EQ(PresentsIn(30), 0);
}

TEST_F(FrameStepTest, AStillScreenDrawnWithAStandInPictureIsDrawnAgainUntilTheRealOneShows) {
  Start("StageSelect");
  PresentsIn(600);
  renderer_.stand_ins = 3;
  step_->Redraw();
  EXPECT_EQ(PresentsIn(10), 4);  // three with stand-ins, then the one that shows the real pictures
  EXPECT_EQ(PresentsIn(30), 0);
}

TEST_F(FrameStepTest, OnlyTheFirstFrameWaitsForItsPicturesAndIsDrawnAgainWhenItHadToWait) {
  for (bool has_late : {false, true}) {
    renderer_ = CountingRenderer{};
    renderer_.has_late_first_frame = has_late;
    Start("Title");  // the emblem bobs: every frame is drawn
    EXPECT_EQ(PresentsIn(1), 1);
    EXPECT_EQ(renderer_.begins, has_late ? 2 : 1) << "late pictures: " << has_late;
    PresentsIn(10);
    EXPECT_EQ(renderer_.presents, 11);
    EXPECT_EQ(renderer_.begins, has_late ? 12 : 11);
    EXPECT_EQ(renderer_.first_frame_requests, 1);
    EXPECT_EQ(renderer_.late_waits, 1);
  }
}

TEST_F(FrameStepTest, AnAnimatedScreenIsDrawnEveryFrame) {
  Start("Title");  // the emblem bobs
  PresentsIn(10);
  EXPECT_EQ(PresentsIn(30), 30);
}

TEST_F(FrameStepTest, PanelsThatFollowTheirTextAreFittedAsTheRendererThatShowsTheFrameLaysTheTextOut) {
  Start("Stage1");
  PresentsIn(120);
  std::vector<std::pair<GrowToText*, float>> panels;  // each shown panel and its height
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    if (!o.is_active_self()) return;
    if (auto* grow = o.GetComponent<GrowToText>(); grow && grow->text) panels.emplace_back(grow, o.size.y);
    for (const auto& child : o.children()) collect(*child);
  };
  for (GameObject* root : session_->engine().RootsInDrawOrder()) collect(*root);
  ASSERT_FALSE(panels.empty()) << "the stage opens on a panel with text";

  renderer_.text_height = 1000;
  step_->Redraw();
  PresentsIn(1);
  for (const auto& [grow, height] : panels)
    EXPECT_GT(grow->game_object().size.y, height) << grow->game_object().Path() << " grew for its text";
}

}  // namespace
}  // namespace pb
