// AutoOn (an Image shown after a delay) and AnimationSpeed (the playback speed of the object's
// Animator).
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/animator.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"
#include "services/game_services.h"
#include "stage_objects/animation_speed.h"
#include "stage_objects/auto_on.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

class MotionTimersTest : public EngineFixture {
 protected:
  // Writes the given objects as the scene's whole object list and loads it under one fixed name,
  // so a later call replaces the scene of an earlier one. Components start in the first frame
  // after this, not here.
  void Load(const std::string& objects) {
    WriteContent("scenes/S.json", R"({"objects": [)" + objects + "]}");
    LoadScene("S");
  }
  // Runs a single frame and returns the text of a GameDataError thrown in it, or an empty string
  // when the frame goes through. Other exceptions pass on to the test.
  std::string StartError() {
    try {
      engine_->Frame(1.0 / 60.0);
    } catch (const GameDataError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(MotionTimersTest, AutoOnShowsTheImageOnTheFirstFrameAfterItsTimeAndKeepsItOn) {
  Load(R"({"name": "Glint", "components": [{"type": "Image", "enabled": false}, {"type": "AutoOn", "ontime": 1.5}]})");
  Image& image = *Find("Glint").GetComponent<Image>();
  // At 60 frames a second, 89 frames are about 1.48 s, just short of ontime.
  RunFrames(89);
  EXPECT_FALSE(image.enabled);
  RunFrames(2);  // 91 frames: past 1.5 s
  EXPECT_TRUE(image.enabled);
  image.enabled = false;
  RunFrames(1);
  EXPECT_TRUE(image.enabled) << "switched on again in every later frame";
}

TEST_F(MotionTimersTest, AutoOnCountsOnlyWhileItsObjectIsActive) {
  Load(R"({"name": "Glint", "components": [{"type": "Image", "enabled": false}, {"type": "AutoOn", "ontime": 1.0}]})");
  // 0.5 s and 0.4 s make 0.9 s of active time, under ontime although 2.9 s have passed; the last
  // 0.2 s bring it to 1.1 s.
  RunSeconds(0.5);
  Find("Glint").SetActive(false);
  RunSeconds(2);
  Find("Glint").SetActive(true);
  RunSeconds(0.4);
  EXPECT_FALSE(Find("Glint").GetComponent<Image>()->enabled);
  RunSeconds(0.2);
  EXPECT_TRUE(Find("Glint").GetComponent<Image>()->enabled);
}

TEST_F(MotionTimersTest, AnimationSpeedSetsThePlayerSpeedOnceAtTheStart) {
  Load(R"({"name": "Flame", "components": [
    {"type": "Image"},
    {"type": "Animator", "frames": ["f/0", "f/1", "f/2", "f/3"], "fps": 6},
    {"type": "AnimationSpeed", "Speed": 2}]})");
  RunFrames(1);
  Animator& anim = *Find("Flame").GetComponent<Animator>();
  EXPECT_EQ(anim.speed, 2);
  RunFrames(5);  // 0.1 s at twice 6 frames a second: frame 1
  // At the plain 6 frames a second, 0.1 s covers 0.6 of a frame and would still show f/0; doubled,
  // it covers 1.2.
  EXPECT_EQ(anim.current_frame(), 1);
  EXPECT_EQ(Find("Flame").GetComponent<Image>()->sprite.name, "f/1");
  anim.SetSpeed(0.5f);
  RunFrames(30);
  EXPECT_EQ(anim.speed, 0.5f) << "nothing happens after the start";
}

TEST_F(MotionTimersTest, AnimationSpeedZeroHoldsTheFirstFrame) {
  Load(R"({"name": "Flame", "components": [
    {"type": "SpriteRenderer"},
    {"type": "Animator", "frames": ["f/0", "f/1"], "fps": 10},
    {"type": "AnimationSpeed", "Speed": 0}]})");
  RunSeconds(2);
  EXPECT_EQ(Find("Flame").GetComponent<SpriteRenderer>()->sprite.name, "f/0");
}

TEST_F(MotionTimersTest, AMissingPartIsAnErrorNamingTheObject) {
  struct Case {
    const char* components;
    const char* error;
  };
  const Case cases[] = {
      {R"({"type": "AutoOn", "ontime": 1})", "Room/Thing: AutoOn: its object has no Image to show"},
      {R"({"type": "Image"}, {"type": "AnimationSpeed", "Speed": 2})", "Room/Thing: AnimationSpeed: its object has no Animator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    // Load must succeed here, since only the frame run by StartError is inside the try.
    Load(std::string(R"({"name": "Room", "children": [{"name": "Thing", "components": [)") + c.components + "]}]}");
    EXPECT_EQ(StartError(), c.error);
  }
}

}  // namespace
}  // namespace pb
