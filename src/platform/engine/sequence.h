#pragma once
// Sequence: a timed sequence written as a C++20 coroutine and owned by a Component.
//
//   Sequence StageController::Blink() {
//     co_await NextFrame{};          // resume on the next frame
//     co_await Seconds{1.5};         // resume once 1.5 s of game time have passed
//     co_await StageSeconds{1.5};    // the same on the stage clock (time.h): a puzzle's own timer
//     co_await OtherSequence();      // run a nested sequence to its end
//   }
//
// Start one with Component::StartSequence(Blink()). The body runs at once up to its first wait.
// Every wait lasts at least until the next frame. Switching the owner's object off or destroying
// it ends the sequence silently: the coroutine frame is destroyed and never resumed again.
// Take coroutine parameters by value: a reference parameter may dangle by the time it is read.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace pb {

struct NextFrame {};
struct Seconds {
  double value;
};
struct StageSeconds {
  double value;
};

class Sequence {
 public:
  struct promise_type;
  using CoHandle = std::coroutine_handle<promise_type>;

  // What the innermost running coroutine of a sequence waits for.
  struct WaitState {
    int64_t after_frame = -1;   // resume only in a frame later than this one
    double until_time = 0.0;    // and not before this time
    bool is_stage_clock = false;  // of the stage clock, else of the game clock
  };

  struct promise_type {
    promise_type* root = this;           // outermost coroutine of the sequence
    promise_type* innermost = this;      // valid on the root only
    std::coroutine_handle<> parent;      // coroutine awaiting this one, if nested
    WaitState wait;                      // valid on the root only
    // The scheduler's frame number and game time at the latest resume, on the root only: what the
    // waits of the running coroutine count from.
    int64_t now_frame = 0;
    double now_time = 0.0;
    double now_stage_time = 0.0;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(CoHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(CoHandle h) noexcept {
        auto& p = h.promise();
        if (p.parent) {
          p.root->innermost = static_cast<promise_type*>(p.parent_promise);
          return p.parent;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    void* parent_promise = nullptr;
    auto await_transform(NextFrame);
    auto await_transform(Seconds s);
    auto await_transform(StageSeconds s);
    auto await_transform(Sequence&& child);
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  bool IsValid() const { return static_cast<bool>(handle_); }
  bool IsDone() const { return !handle_ || handle_.done(); }

  // Scheduler side. Resume runs the innermost coroutine until it waits again or the sequence ends.
  // `frame`, `time` and `stage_time` are the current frame number and the times of both clocks,
  // recorded for the waits.
  bool IsDue(int64_t frame, double time, double stage_time) const;
  // The game time before which the sequence does not resume (0 while it waits only for a frame or
  // on the stage clock).
  double game_wake_time() const {
    return IsDone() || handle_.promise().wait.is_stage_clock ? 0.0 : handle_.promise().wait.until_time;
  }
  // The stage time before which it does not resume, while it waits on the stage clock.
  std::optional<double> stage_wake_time() const {
    if (IsDone() || !handle_.promise().wait.is_stage_clock) return std::nullopt;
    return handle_.promise().wait.until_time;
  }
  void Resume(int64_t frame, double time, double stage_time);

 private:
  explicit Sequence(CoHandle h) : handle_(h) {}
  void Reset() {
    if (handle_) {
      // Destroying the outermost frame destroys the nested Sequence objects it holds, innermost last.
      handle_.destroy();
      handle_ = {};
    }
  }
  CoHandle handle_;
};

// Every timed wait suspends the same way: the root records until when it waits, and on which clock.
struct SequenceWaitAwaiter {
  Sequence::WaitState* root_wait;
  Sequence::WaitState wait;
  bool await_ready() noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) noexcept { *root_wait = wait; }
  void await_resume() noexcept {}
};

inline auto Sequence::promise_type::await_transform(NextFrame) {
  return SequenceWaitAwaiter{&root->wait, {root->now_frame, 0.0, false}};
}

inline auto Sequence::promise_type::await_transform(Seconds s) {
  return SequenceWaitAwaiter{&root->wait, {root->now_frame, root->now_time + s.value, false}};
}

inline auto Sequence::promise_type::await_transform(StageSeconds s) {
  return SequenceWaitAwaiter{&root->wait, {root->now_frame, root->now_stage_time + s.value, true}};
}

inline auto Sequence::promise_type::await_transform(Sequence&& child) {
  struct Awaiter {
    promise_type* self;
    Sequence child;
    bool await_ready() noexcept { return !child.handle_ || child.handle_.done(); }
    std::coroutine_handle<> await_suspend(CoHandle awaiting) noexcept {
      auto& cp = child.handle_.promise();
      cp.root = self->root;
      cp.parent = awaiting;
      cp.parent_promise = self;
      self->root->innermost = &cp;
      return child.handle_;  // run the child at once, up to its first wait
    }
    void await_resume() {
      if (child.handle_ && child.handle_.promise().error) std::rethrow_exception(child.handle_.promise().error);
    }
  };
  return Awaiter{this, std::move(child)};
}

}  // namespace pb
