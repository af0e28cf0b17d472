// The clear and game-over triggers, the start message and AfterDeath.
#include <gtest/gtest.h>

#include "stage/stage_scene_fixture.h"

namespace pb {
namespace {

// Both triggers are loaded switched off, so a test decides the moment they act. The frame in SetUp
// is the start step, after which the message box is ready to be opened or found closed.
class StageTriggersTest : public StageSceneFixture {
 protected:
  void SetUp() override {
    LoadStage(R"({"name": "ClearTrigger", "active": false, "components": [{"type": "ClearController", "scontroller": "#gc"}]},
                 {"name": "EndTrigger", "active": false,
                  "components": [{"type": "GameOverController", "scontroller": "#gc", "num": 3}]})");
    RunFrames(1);
  }
  bool IsCleared() { return Find("Clear").is_active_self(); }
};

// No frame runs between switching on and checking, so the trigger has to act inside the SetActive
// call.
TEST_F(StageTriggersTest, AClearTriggerSwitchedOnWithTheBoxClosedClearsAtOnce) {
  Find("ClearTrigger").SetActive(true);
  EXPECT_TRUE(IsCleared()) << "in the same frame";
  EXPECT_EQ(TraceOf("clear").size(), 1u);
}

// With the box open the trigger keeps looking once a frame. The three extra frames at the end show
// that it stops looking after it has fired: the trace stays at one clear.
TEST_F(StageTriggersTest, AClearTriggerWaitsForTheFirstFrameWithTheBoxClosed) {
  Box().SetMessage("鍵が開いた！", "");
  Find("ClearTrigger").SetActive(true);
  RunFrames(5);
  EXPECT_FALSE(IsCleared());
  CloseBox();
  EXPECT_FALSE(IsCleared()) << "the trigger looks again in the next frame";
  RunFrames(1);
  EXPECT_TRUE(IsCleared());
  RunFrames(3);
  EXPECT_EQ(TraceOf("clear").size(), 1u);
}

// Switching the object off ends the wait for good, so closing the box afterwards clears nothing.
TEST_F(StageTriggersTest, ATriggerSwitchedOffWhileWaitingCallsNothingAndTwiceOnCallsTwice) {
  Box().SetMessage("あ", "");
  Find("ClearTrigger").SetActive(true);
  RunFrames(2);
  Find("ClearTrigger").SetActive(false);
  CloseBox();
  RunFrames(3);
  EXPECT_FALSE(IsCleared());

  // The box is closed now, so both times it is switched on it calls the controller at once. The
  // wait above added nothing to the trace, which is why the total is 2.
  Find("ClearTrigger").SetActive(true);
  Find("ClearTrigger").SetActive(false);
  Find("ClearTrigger").SetActive(true);
  EXPECT_EQ(TraceOf("clear").size(), 2u);
}

// The num field selects both parts of the ending: 3 gives the text おわり3 and the picture end/3.
TEST_F(StageTriggersTest, AGameOverTriggerShowsItsNumberedEnding) {
  Find("EndTrigger").SetActive(true);
  EXPECT_TRUE(Find("GameOver").is_active_self());
  EXPECT_EQ(Find("GameOver/Text").GetComponent<Text>()->text, "おわり3");
  EXPECT_EQ(Find("GameOver/Picture").GetComponent<Image>()->sprite.name, "end/3");
}

// StartMessage placed before the controller object starts first and finds the box not ready yet.
class StartMessageTest : public StageSceneFixture {};

// The scene is written out here instead of using LoadStage because the order matters: Start stands
// before GC, so in the first frame it looks for a box that has not started. It has to try again in
// the second frame rather than give up or lose the message.
TEST_F(StartMessageTest, ShowsItsMessageOnceTheBoxIsReady) {
  WriteContent("scenes/Early.json", R"({"objects": [
    {"name": "Start", "components": [{"type": "StartMessage", "message": "ここはどこ？", "chara": "sibu_sad"}]},
    {"name": "GC", "tag": "GameController", "components": [
      {"type": "StageController"}, {"type": "MessageController", "message_obj": "#box", "message_text": "#text"}]},
    {"name": "Box", "id": "box", "active": false,
     "children": [{"name": "Text", "id": "text", "components": [{"type": "Text"}]}]}]})");
  LoadScene("Early");
  RunFrames(1);
  EXPECT_TRUE(MessageTexts().empty()) << "the box had not started when the start message looked";
  RunFrames(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ここはどこ？"});
  EXPECT_EQ(TraceOf("message").front()["chara"], "sibu_sad");
  RunFrames(5);
  EXPECT_EQ(MessageTexts().size(), 1u) << "once per scene start";
}

class AfterDeathTest : public StageSceneFixture {};

// The checks at 1.9 s and 2.05 s bracket the deathtime of 2. With "death" false the object is
// switched off and not destroyed, so it can be used again; the second round would end too early if
// the count did not restart from zero.
TEST_F(AfterDeathTest, SwitchesItsObjectOffAfterItsTimeAndCountsAgainWhenSwitchedOn) {
  LoadStage(R"({"name": "Smoke", "components": [{"type": "AfterDeath", "deathtime": 2, "death": false}]})");
  for (int round = 0; round < 2; ++round) {
    RunSeconds(1.9);
    EXPECT_TRUE(Find("Smoke").is_active_self()) << "round " << round << ": not yet 2 s";
    RunSeconds(0.15);
    EXPECT_FALSE(Find("Smoke").is_active_self()) << "round " << round;
    Find("Smoke").SetActive(true);
  }
}

// "death" is left out here, and the object is then removed from the scene instead of being
// switched off.
TEST_F(AfterDeathTest, WithNoTimeTheObjectIsDestroyedInItsFirstFrame) {
  LoadStage(R"({"name": "Spark", "components": [{"type": "AfterDeath", "deathtime": 0}]})");
  RunFrames(2);
  EXPECT_EQ(engine_->FindPath("Spark"), nullptr);
}

}  // namespace
}  // namespace pb
