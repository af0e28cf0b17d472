#include "platform/engine/sequence.h"

namespace pb {

int64_t Sequence::current_frame = 0;
double Sequence::current_time = 0.0;

namespace {
// Game time accumulates 1/60 steps; a wait of exactly one second must not slip a frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

bool Sequence::IsDue(int64_t frame, double time) const {
  if (IsDone()) return false;
  const auto& wait = handle_.promise().wait;
  return frame > wait.after_frame && time + kTimeSlack >= wait.until_time;
}

void Sequence::Resume(int64_t frame, double time) {
  if (IsDone()) return;
  current_frame = frame;
  current_time = time;
  auto& root = handle_.promise();
  promise_type* inner = root.innermost;
  CoHandle::from_promise(*inner).resume();
  if (handle_.done() && root.error) {
    auto error = root.error;
    root.error = nullptr;
    std::rethrow_exception(error);
  }
}

}  // namespace pb
