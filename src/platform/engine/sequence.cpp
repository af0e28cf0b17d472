#include "platform/engine/sequence.h"

namespace pb {

namespace {
// Game time accumulates 1/60 steps; a wait of exactly one second must not slip a frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

bool Sequence::IsDue(int64_t frame, double time, double stage_time) const {
  if (IsDone()) return false;
  const auto& wait = handle_.promise().wait;
  return frame > wait.after_frame && (wait.is_stage_clock ? stage_time : time) + kTimeSlack >= wait.until_time;
}

void Sequence::Resume(int64_t frame, double time, double stage_time) {
  if (IsDone()) return;
  auto& root = handle_.promise();
  root.now_frame = frame;
  root.now_time = time;
  root.now_stage_time = stage_time;
  promise_type* inner = root.innermost;
  CoHandle::from_promise(*inner).resume();
  if (handle_.done() && root.error) {
    auto error = root.error;
    root.error = nullptr;
    std::rethrow_exception(error);
  }
}

}  // namespace pb
