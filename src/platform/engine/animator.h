#pragma once
// Animator: a sprite-frame animation player. It shows `frames` one after another, `fps` frames per
// second of game time times its playback `speed`, on the Image or the SpriteRenderer of its own
// object (the Image when there are both). It plays while its object is active and stands still
// while it is off.
//
//   {"type": "Animator", "frames": ["objects/lamp/0", "objects/lamp/1"], "fps": 8}
//
// Speed: 1 is normal, 2 twice as fast, 0 holds the current frame, a negative speed plays backwards.
// A looping animation wraps around in either direction; one that does not loop stops on its last
// frame (or on its first when playing backwards). An animation without frames does nothing.
#include <vector>

#include "platform/engine/component.h"
#include "platform/base/resources.h"
#include "platform/engine/type_info.h"

namespace pb {

class Image;
class SpriteRenderer;

class Animator : public Component {
 public:
  std::vector<SpriteRef> frames;
  float fps = 12;     // frames per second at speed 1; must be above 0 when there are frames
  float speed = 1;    // playback speed factor
  bool loop = true;

  static void Describe(TypeInfo<Animator>& t);

  // Finds the widget to draw on and shows the first frame. Throws std::runtime_error naming the
  // object when it has neither an Image nor a SpriteRenderer, or when `fps` is not above 0.
  void OnStart() override;
  void OnUpdate(double dt) override;

  void SetSpeed(float new_speed) { speed = new_speed; }
  // Back to the first frame.
  void Restart();
  // Index into `frames` of the frame shown now (0 without frames).
  int current_frame() const { return current_frame_; }
  // Seconds of animation played so far at speed 1 (negative after playing backwards from the start).
  double play_time() const { return play_time_; }

 private:
  int FrameAt(double play_time) const;
  void Show(int frame);

  Handle<Image> image_;
  Handle<SpriteRenderer> renderer_;
  double play_time_ = 0;
  int current_frame_ = 0;
};

}  // namespace pb
