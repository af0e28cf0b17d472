// The back action (Esc, the phone's back gesture) on the game's own screens: it taps the screen's
// back control, closes what covers it, answers an open dialog with its cancel button, and where
// nothing goes back (the title) the window asks before it quits.
#include <gtest/gtest.h>

#include "app/frame_step.h"
#include "app/game_session.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"

namespace pb {
namespace {

// Runs a whole headless game in the test process and drives it frame by frame, so time passes only
// inside Run.
class BackActionTest : public ::testing::Test {
 protected:
  void Start(const std::string& scene, const std::string& lang = "ja") {
    SessionSetup setup;
    setup.options.is_headless = true;
    setup.options.content_dir = std::string(PB_SOURCE_DIR) + "/content";
    setup.options.scene = scene;
    setup.options.lang = lang;
    setup.is_scripted = true;  // a fresh temporary save
    // The frame step is built on a reference to the session, so it goes first. This matters when a
    // test calls Start several times in a loop.
    step_.reset();
    session_.reset();
    session_ = std::make_unique<GameSession>(setup);
    ASSERT_EQ(session_->Start(), "");
    step_ = std::make_unique<FrameStep>(*session_, nullptr);
    Run(1.0);
  }
  void Run(double seconds) {
    // ASSERT_EQ returns from the enclosing function, which is why the helper is void; a frame that
    // reports an error ends this run.
    for (double t = 0; t < seconds; t += kFixedFrameSeconds) ASSERT_EQ(step_->Run(kFixedFrameSeconds), "");
  }
  std::string SceneName() { return session_->engine().scenes().active_scene_name(); }
  // False for a missing object as well as a hidden one, so a test that expects a panel to close
  // first asserts that it was on.
  bool IsOn(const std::string& path) {
    GameObject* o = session_->engine().FindPath(path);
    return o && o->IsActiveInHierarchy();
  }
  std::string TextOf(const std::string& path) {
    GameObject* o = session_->engine().FindPath(path);
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    return text ? text->text : "(none)";
  }

  // Declared before step_ so that it is destroyed after it.
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<FrameStep> step_;
};

TEST_F(BackActionTest, OnEachScreenWithABackControlItGoesWhereThatControlGoes) {
  struct Case {
    const char* scene;
    const char* then;
  };
  for (const Case& c : {Case{"StorySelect", "Title"}, Case{"Gallery", "Bonus"},
                        Case{"StageSelect", "Title"}}) {
    // Each case gets a new session and save, so nothing carries over from the screen before.
    Start(c.scene);
    EXPECT_TRUE(step_->screen().Back()) << c.scene;
    Run(3.0);
    EXPECT_EQ(SceneName(), c.then) << "back from " << c.scene;
  }
}

TEST_F(BackActionTest, WhatCoversAStageIsClosedFirstAndThenTheStageIsLeft) {
  Start("Stage1");  // a first start: the how-to-play, then the start message
  // The order matters: the message box is looked for only after the tutorial has been closed and a
  // second has passed.
  for (const char* panel : {"StageUI/Tutorial", "StageUI/MessageBox"}) {
    ASSERT_TRUE(IsOn(panel)) << panel;
    EXPECT_TRUE(step_->screen().Back());
    Run(1.0);
    EXPECT_FALSE(IsOn(panel)) << panel;
  }
  // The panel is switched on directly, so the test does not depend on the control that normally
  // opens it.
  session_->engine().FindPath("StageUI/HintPanel")->SetActive(true);
  EXPECT_TRUE(step_->screen().Back());
  Run(0.5);
  EXPECT_FALSE(IsOn("StageUI/HintPanel"));
  EXPECT_EQ(SceneName(), "Stage1");

  // With nothing left covering the stage, the same action now leaves it.
  EXPECT_TRUE(step_->screen().Back());
  Run(3.0);
  EXPECT_EQ(SceneName(), "StageSelect");
}

TEST_F(BackActionTest, OnTheTitleNothingGoesBackAndTheQuestionToQuitIsInTheDisplayLanguage) {
  struct Case {
    const char* lang;
    const char* question;
  };
  for (const Case& c : {Case{"ja", "ゲームを終了しますか？"}, Case{"zh-TW", "要結束遊戲嗎？"}, Case{"en", "Quit the game?"}}) {
    Start("Title", c.lang);
    // False means that the screen had nothing to go back to, which leaves the caller to ask about
    // quitting.
    EXPECT_FALSE(step_->screen().Back());
    bool has_quit = false;
    ASSERT_TRUE(step_->screen().AskToQuit([&] { has_quit = true; }));
    Run(0.2);
    EXPECT_TRUE(IsOn("Services/Dialog/Panel")) << c.lang;
    EXPECT_EQ(TextOf("Services/Dialog/Panel/Message"), c.question);

    // Back again is the dialog's cancel: the game goes on.
    EXPECT_TRUE(step_->screen().Back());
    Run(0.2);
    EXPECT_FALSE(IsOn("Services/Dialog/Panel"));
    // The callback must not have run: closing the question by the back action is not a yes.
    EXPECT_FALSE(has_quit);
  }
}

TEST_F(BackActionTest, ConfirmingTheQuestionQuits) {
  Start("Title", "en");
  bool has_quit = false;
  ASSERT_TRUE(step_->screen().AskToQuit([&] { has_quit = true; }));
  Run(0.2);
  GameObject* ok = session_->engine().FindPath("Services/Dialog/Panel/Ok");
  ASSERT_NE(ok, nullptr);
  // The button is pressed through pointer events at its centre, so hit testing and the dialog's
  // own wiring are covered too. Frames run between press and release so that each is handled.
  const Vec2 centre = ok->WorldRect().Centre();
  step_->screen().PointerDown(centre);
  Run(0.05);
  step_->screen().PointerUp(centre);
  Run(0.05);
  EXPECT_TRUE(has_quit);
}

}  // namespace
}  // namespace pb
