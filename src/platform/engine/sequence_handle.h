#pragma once
// SequenceHandle: what Component::StartSequence returns, so that a component that may have to end
// one of its sequences early keeps the handle instead of flags that the sequence polls.
//
//   hold_.Cancel();                        // a new hold replaces the one still running
//   hold_ = StartSequence(HoldButton(...));
//
// A handle is a plain value: copies name the same sequence, and an empty handle reads as done.
// It never keeps the sequence alive and never dangles: once the sequence has ended for any reason
// (it finished, it was cancelled, its owner was switched off or destroyed, the engine went away)
// the handle reads as done and Cancel does nothing.
#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"

namespace pb {

class Component;

namespace detail {
// The engine's record of one started sequence; a handle reads it only while the engine holds it.
struct RunningSequence : Trackable {
  RunningSequence(Component* owner_, Sequence sequence_, bool ends_on_disable_)
      : owner(owner_), sequence(std::move(sequence_)), ends_on_disable(ends_on_disable_) {}
  // Handles read as done before the coroutine frame goes, so that a destructor in the sequence's
  // body that cancels it finds nothing to do.
  ~RunningSequence() override {
    is_cancelled = true;
    ExpireHandles();
  }
  Component* owner;
  Sequence sequence;
  bool ends_on_disable;
  bool is_running = false;
  bool is_cancelled = false;

  // Ends the sequence as switching its owner off does: its coroutine frame is destroyed at once
  // (its locals' destructors run) and it never resumes. Cancelled from inside its own run, it
  // goes on to its next wait and ends there.
  void Cancel() {
    if (is_cancelled) return;
    is_cancelled = true;
    if (!is_running) sequence = Sequence();
  }
};
}  // namespace detail

class SequenceHandle {
 public:
  SequenceHandle() = default;

  // Whether the sequence has ended: finished, cancelled, or ended with its owner.
  bool IsDone() const {
    const detail::RunningSequence* entry = entry_.Get();
    return !entry || entry->is_cancelled || entry->sequence.IsDone();
  }
  // Ends the sequence now if it still runs (see RunningSequence::Cancel); otherwise nothing.
  void Cancel() {
    if (detail::RunningSequence* entry = entry_.Get()) entry->Cancel();
  }

 private:
  friend class Engine;
  explicit SequenceHandle(detail::RunningSequence* entry) : entry_(entry) {}
  Handle<detail::RunningSequence> entry_;
};

}  // namespace pb
