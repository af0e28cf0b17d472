// Animator: sprite frames at a rate, times a playback speed, looping or not, on an Image or a
// SpriteRenderer.
#include "platform/engine/animator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

// At 10 pictures per second and 60 engine frames per second each picture lasts six engine frames
// and a full round 24. The frame counts in the tests follow from this, and many are one more than
// a multiple of six to stay clear of the border between two pictures.
class AnimatorTest : public EngineFixture {
 protected:
  // An animation of four frames at 10 frames per second; `widget` is the drawing component's JSON.
  void Load(const std::string& animator_fields, const std::string& widget = R"({"type": "Image"})") {
    // animator_fields is pasted right after the fps value, so it must be empty or begin with a
    // comma.
    WriteContent("scenes/S.json", R"({"objects": [{"name": "Lamp", "components": [)" + widget +
                                      R"(, {"type": "Animator", "frames": ["a/0", "a/1", "a/2", "a/3"], "fps": 10)" +
                                      animator_fields + "}]}]}");
    LoadScene("S");
  }
  Animator& Anim() { return *Find("Lamp").GetComponent<Animator>(); }
  std::string Shown() {
    if (Image* image = Find("Lamp").GetComponent<Image>()) return image->sprite.name;
    return Find("Lamp").GetComponent<SpriteRenderer>()->sprite.name;
  }
  // The picture shown after each of `count` steps of `frames_per_step` frames at 60 fps.
  std::vector<std::string> Watch(int count, int frames_per_step) {
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) {
      RunFrames(frames_per_step);
      shown.push_back(Shown());
    }
    return shown;
  }
};

TEST_F(AnimatorTest, FramesFollowOneAnotherAtTheirRateAndWrapAround) {
  Load("");
  // This one frame shifts the samples off the borders: they fall at 7, 13, 19 and so on up to 37
  // frames, where 37 / 6 is 6.17 and wraps to picture 2.
  RunFrames(1);
  EXPECT_EQ(Shown(), "a/0");
  EXPECT_EQ(Watch(6, 6), (std::vector<std::string>{"a/1", "a/2", "a/3", "a/0", "a/1", "a/2"}));
}

TEST_F(AnimatorTest, SpeedScalesThePlaybackAndANegativeSpeedPlaysBackwards) {
  struct Case {
    float speed;
    std::vector<std::string> every_tenth_of_a_second;
  };
  // The samples fall at 7, 13 and 19 frames. Speed 2 puts the first at 14 / 6 = 2.33, picture 2,
  // and the second at 4.33, which wraps to picture 0. Speed -1 puts the first at -1.17, which
  // wraps to 2.83, picture 2 again.
  const Case cases[] = {
      {2, {"a/2", "a/0", "a/2"}},
      {0.5f, {"a/0", "a/1", "a/1"}},
      {0, {"a/0", "a/0", "a/0"}},
      {-1, {"a/2", "a/1", "a/0"}},  // frame 3 spans (-0.1 s, 0), frame 2 (-0.2 s, -0.1 s]
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    Load(", \"speed\": " + std::to_string(c.speed));
    RunFrames(1);
    // The first frame plays 1/60 s already; the step of 6 frames minus that one lands mid-frame.
    EXPECT_EQ(Watch(3, 6), c.every_tenth_of_a_second);
  }
}

TEST_F(AnimatorTest, ChangingTheSpeedMidwayGoesOnFromTheFrameShown) {
  Load("");
  RunFrames(13);  // 13/60 s: frame 2
  EXPECT_EQ(Shown(), "a/2");
  // The new speed applies only from here: 13 - 6 = 7 frames is picture 1. Multiplying all the time
  // passed by the new speed would give -19 frames, which wraps to picture 0.
  Anim().SetSpeed(-1);
  RunFrames(6);
  EXPECT_EQ(Shown(), "a/1");
}

TEST_F(AnimatorTest, AnAnimationThatDoesNotLoopHoldsItsLastFrame) {
  Load(", \"loop\": false");
  RunSeconds(2);
  EXPECT_EQ(Shown(), "a/3");
  Anim().SetSpeed(-1);
  // The play time has stopped at the end, 24 frames, so going back seven gives 17 / 6 = 2.83,
  // picture 2. Had it run on for the two seconds, the way back would start far beyond the end.
  RunFrames(7);
  EXPECT_EQ(Shown(), "a/2") << "played backwards it leaves the end at once";
  RunSeconds(2);
  // Backwards it also holds at the first picture and does not wrap to the last.
  EXPECT_EQ(Shown(), "a/0");
}

TEST_F(AnimatorTest, ItDrawsOnASpriteRendererWhenThereIsNoImage) {
  Load("", R"({"type": "SpriteRenderer"})");
  RunFrames(7);
  EXPECT_EQ(Shown(), "a/1");
}

TEST_F(AnimatorTest, ItStandsStillWhileItsObjectIsOff) {
  Load("");
  RunFrames(7);
  Find("Lamp").SetActive(false);
  RunSeconds(1);
  Find("Lamp").SetActive(true);
  RunFrames(1);
  EXPECT_EQ(Shown(), "a/1");
  // Only the 7 + 1 frames with the object on count; the second spent switched off adds nothing.
  EXPECT_NEAR(Anim().play_time(), 8.0 / 60.0, 1e-9);
}

TEST_F(AnimatorTest, RestartGoesBackToTheFirstFrame) {
  Load("");
  RunFrames(20);
  Anim().Restart();
  // The picture changes within Restart itself, before any frame has run.
  EXPECT_EQ(Shown(), "a/0");
  RunFrames(6);
  EXPECT_EQ(Shown(), "a/1");
}

TEST_F(AnimatorTest, BadSetUpIsAnErrorNamingTheObject) {
  struct Case {
    std::string scene;
    std::string error;
  };
  const Case cases[] = {
      {R"({"name": "Lamp", "components": [{"type": "Animator", "frames": ["a/0"]}]})",
       "Lamp: Animator: its object has neither an Image nor a SpriteRenderer to draw on"},
      {R"({"name": "Lamp", "components": [{"type": "Image"}, {"type": "Animator", "frames": ["a/0"], "fps": 0}]})",
       "Lamp: Animator: fps must be above 0, got 0.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    WriteContent("scenes/S.json", R"({"objects": [)" + c.scene + "]}");
    LoadScene("S");
    try {
      // The scene loads without complaint and the error comes out of the first frame, so LoadScene
      // stands outside the try.
      engine_->Frame(1.0 / 60.0);
      ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST_F(AnimatorTest, WithoutFramesItLeavesThePictureAlone) {
  // fps 0 is an error for an animator with frames, as in the test above, but has to pass here,
  // where there is nothing to play.
  WriteContent("scenes/S.json", R"({"objects": [{"name": "Lamp", "components": [
    {"type": "Image", "sprite": "lamp"}, {"type": "Animator", "fps": 0}]}]})");
  LoadScene("S");
  RunFrames(30);
  EXPECT_EQ(Shown(), "lamp");
}

}  // namespace
}  // namespace pb
