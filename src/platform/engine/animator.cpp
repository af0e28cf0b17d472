/*
 * Advances a play time by each frame's duration and speed, turns it into a frame index and puts
 * that sprite on the object's widget. OnStart must run first, as it finds the widget; OnUpdate and
 * Restart then go through FrameAt and Show.
 */
#include "platform/engine/animator.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"

namespace pb {

void Animator::Describe(TypeInfo<Animator>& t) {
  t.Field("frames", &Animator::frames)
      .Field("fps", &Animator::fps)
      .Field("speed", &Animator::speed)
      .Field("loop", &Animator::loop)
      .Operation("SetSpeed", &Animator::SetSpeed)
      .Operation("Restart", &Animator::Restart);
}

void Animator::OnStart() {
  image_ = Handle<Image>(game_object().GetComponent<Image>());
  if (!image_) renderer_ = Handle<SpriteRenderer>(game_object().GetComponent<SpriteRenderer>());
  if (!image_ && !renderer_)
    throw std::runtime_error(game_object().Path() + ": Animator: its object has neither an Image nor a SpriteRenderer to draw on");
  // Written as a negation so that NaN is refused too.
  if (!frames.empty() && !(fps > 0))
    throw std::runtime_error(game_object().Path() + ": Animator: fps must be above 0, got " + std::to_string(fps));
  Show(FrameAt(play_time_));
}

void Animator::OnUpdate(double dt) {
  if (frames.empty()) return;
  play_time_ += dt * speed;
  if (!loop) {
    // Held at the ends, so that reversing the speed leaves the end at once.
    const double length = frames.size() / static_cast<double>(fps);
    const double last_start = (frames.size() - 1) / static_cast<double>(fps);
    if (play_time_ < 0) play_time_ = 0;
    // Goes back to the start of the last frame, not its end: with 4 frames at 8 fps, 0.5 s becomes
    // 0.375 s, so a reversed speed shows frame 2 on the next update.
    if (play_time_ >= length) play_time_ = last_start;
  }
  Show(FrameAt(play_time_));
}

void Animator::Restart() {
  play_time_ = 0;
  // Before OnStart no widget is known; OnStart will show the frame itself.
  if (has_started()) Show(FrameAt(play_time_));
}

int Animator::FrameAt(double play_time) const {
  if (frames.empty()) return 0;
  const auto count = static_cast<int64_t>(frames.size());
  // A tiny slack so that a time that should be exactly on a frame boundary (n / fps summed from
  // frame durations) does not fall a frame short.
  auto index = static_cast<int64_t>(std::floor(play_time * fps + 1e-6));
  if (loop) {
    index %= count;
    // The remainder keeps its sign when playing backwards: with 4 frames, index -1 becomes 3.
    if (index < 0) index += count;
  } else {
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
  }
  return static_cast<int>(index);
}

void Animator::Show(int frame) {
  current_frame_ = frame;
  if (frames.empty()) return;
  const SpriteRef& sprite = frames[static_cast<size_t>(frame)];
  // If neither handle yields a widget, only current_frame_ has changed.
  if (Image* image = image_.Get()) image->sprite = sprite;
  else if (SpriteRenderer* renderer = renderer_.Get()) renderer->sprite = sprite;
}

}  // namespace pb
