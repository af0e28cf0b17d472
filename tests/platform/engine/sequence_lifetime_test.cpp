// How sequences end early (a cancelled handle, an owner destroyed with its parent or in the middle
// of a hook) and how the engine's end-of-frame destruction keeps going, and stops, when destroying
// one object destroys others.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pb {
namespace {

// Counts what its sequences do; `alive` counts the sequence frames not yet destroyed, through a
// local whose destructor runs when a frame goes.
class Runner : public Component {
 public:
  int ticks = 0;
  int after_cancel = 0;
  int alive = 0;
  SequenceHandle own;
  SequenceHandle other;
  static void Describe(TypeInfo<Runner>&) {}

  struct Alive {
    int& count;
    explicit Alive(int& c) : count(c) { ++count; }
    ~Alive() { --count; }
  };
  Sequence Tick() {
    Alive alive_while(alive);
    while (true) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Sequence WaitSeconds(double seconds) {
    Alive alive_while(alive);
    co_await Seconds{seconds};
    ++ticks;
  }
  // Cancels itself on its second run: it goes on to its next wait and ends there.
  Sequence CancelSelf() {
    co_await NextFrame{};
    own.Cancel();
    ++ticks;
    co_await NextFrame{};
    ++after_cancel;
  }
  // Cancels `other` on its next run, before `other` runs in the same frame.
  Sequence CancelOther() {
    co_await NextFrame{};
    other.Cancel();
  }
  // Destroys its own object from inside its run, then carries on to its next wait. Counts in
  // statics: the component is gone when the test reads them.
  Sequence DestroySelf() {
    Alive alive_while(destroy_self_alive);
    co_await NextFrame{};
    engine().Destroy(game_object());
    ++runs_after_destroy;
    co_await NextFrame{};
    ++runs_after_destroy;
  }
  static int destroy_self_alive;
  static int runs_after_destroy;
};

// Destroys the next object of a chain from its own OnDestroy, so that each destruction asks for
// one more in the next round of the same frame.
class Chain : public Component {
 public:
  Handle<GameObject> next;
  static void Describe(TypeInfo<Chain>& t) { t.Field("next", &Chain::next); }
  void OnDestroy() override {
    ++destroyed;
    if (GameObject* o = next.Get()) engine().Destroy(*o);
  }
  static int destroyed;
};
int Chain::destroyed = 0;
int Runner::destroy_self_alive = 0;
int Runner::runs_after_destroy = 0;

class SequenceLifetimeTest : public EngineFixture {
 protected:
  SequenceLifetimeTest() {
    registry_.Register<Runner>("Runner");
    registry_.Register<Chain>("Chain");
    Chain::destroyed = 0;
    Runner::destroy_self_alive = 0;
    Runner::runs_after_destroy = 0;
  }
  void LoadTwoRunners() {
    WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Parent", "components": [{"type": "Runner"}],
       "children": [{"name": "Child", "components": [{"type": "Runner"}]}]}]})");
    LoadScene("S");
    parent_ = Find("Parent").GetComponent<Runner>();
    child_ = Find("Parent/Child").GetComponent<Runner>();
  }
  Runner* parent_ = nullptr;
  Runner* child_ = nullptr;
};

TEST_F(SequenceLifetimeTest, ACancelledSequenceEndsAtOnceNeverResumesAndItsHandleReadsDone) {
  LoadTwoRunners();
  SequenceHandle handle = parent_->StartSequence(parent_->Tick());
  SequenceHandle copy = handle;
  RunFrames(2);
  EXPECT_FALSE(handle.IsDone());
  EXPECT_EQ(parent_->alive, 1);

  handle.Cancel();
  EXPECT_TRUE(handle.IsDone());
  EXPECT_TRUE(copy.IsDone()) << "copies name the same sequence";
  EXPECT_EQ(parent_->alive, 0) << "the frame went at the call, not at the end of the frame";
  const int ticks = parent_->ticks;
  RunFrames(3);
  EXPECT_EQ(parent_->ticks, ticks);
  handle.Cancel();  // a second cancel, and one on a sequence the engine has let go, do nothing
  copy.Cancel();
  EXPECT_TRUE(SequenceHandle().IsDone()) << "an empty handle";
}

TEST_F(SequenceLifetimeTest, AHandleReadsDoneOnceItsSequenceFinishesOrItsOwnerIsSwitchedOff) {
  LoadTwoRunners();
  SequenceHandle finishing = parent_->StartSequence(parent_->WaitSeconds(0.5));
  SequenceHandle ticking = child_->StartSequence(child_->Tick());
  RunSeconds(0.5);
  EXPECT_TRUE(finishing.IsDone());
  EXPECT_EQ(parent_->ticks, 1);
  EXPECT_FALSE(ticking.IsDone());

  Find("Parent/Child").SetActive(false);
  EXPECT_TRUE(ticking.IsDone());
  EXPECT_EQ(child_->alive, 0);
  EXPECT_TRUE(child_->StartSequence(child_->Tick()).IsDone()) << "nothing starts on an object that is off";
  EXPECT_EQ(child_->alive, 0);
}

TEST_F(SequenceLifetimeTest, ASequenceThatCancelsItselfRunsOnToItsNextWaitAndEndsThere) {
  LoadTwoRunners();
  parent_->own = parent_->StartSequence(parent_->CancelSelf());
  RunFrames(1);
  EXPECT_EQ(parent_->ticks, 1);
  EXPECT_TRUE(parent_->own.IsDone());
  RunFrames(3);
  EXPECT_EQ(parent_->after_cancel, 0);
}

TEST_F(SequenceLifetimeTest, ASequenceCancelledByAnotherInTheSameFrameDoesNotRunInIt) {
  LoadTwoRunners();
  parent_->StartSequence(parent_->CancelOther());  // started first, so it runs first in a frame
  parent_->other = child_->StartSequence(child_->Tick());
  EXPECT_EQ(child_->ticks, 1);
  RunFrames(3);
  EXPECT_EQ(child_->ticks, 1);
  EXPECT_EQ(child_->alive, 0);
}

TEST_F(SequenceLifetimeTest, DestroyingAParentEndsTheSequencesOfItsChildrenAndTheirHandlesReadDone) {
  LoadTwoRunners();
  Handle<Runner> parent(parent_);
  Handle<Runner> child(child_);
  SequenceHandle parent_ticks = parent_->StartSequence(parent_->Tick());
  SequenceHandle child_ticks = child_->StartSequence(child_->Tick());
  SequenceHandle child_wait = child_->StartSequence(child_->WaitSeconds(10));
  RunFrames(1);
  engine_->Destroy(Find("Parent"));
  RunFrames(1);  // the child's sequences would resume on a freed component if they outlived it
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child);
  EXPECT_TRUE(parent_ticks.IsDone());
  EXPECT_TRUE(child_ticks.IsDone());
  EXPECT_TRUE(child_wait.IsDone());
  child_wait.Cancel();  // the engine has let it go: nothing to do
  RunSeconds(11);
}

TEST_F(SequenceLifetimeTest, AnObjectDestroyedFromItsOwnSequenceGoesAtTheEndOfTheFrameAndTheSequenceWithIt) {
  LoadTwoRunners();
  Handle<Runner> parent(parent_);
  SequenceHandle handle = parent_->StartSequence(parent_->DestroySelf());
  RunFrames(1);
  EXPECT_EQ(Runner::runs_after_destroy, 1) << "the run that asked goes on to its next wait";
  EXPECT_FALSE(parent) << "destroyed at the end of the frame in which it asked";
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(Runner::destroy_self_alive, 0);
  RunFrames(2);
  EXPECT_EQ(Runner::runs_after_destroy, 1);
  EXPECT_EQ(engine_->FindPath("Parent"), nullptr);
}

TEST_F(SequenceLifetimeTest, DestroysAskedForByOnDestroyGoInTheSameFrameUpToTheRoundCapAndTheRestInTheNext) {
  // A chain of 250 objects, each destroying the next from its OnDestroy: one round each.
  constexpr int kLength = 250;
  std::string objects;
  for (int i = 0; i < kLength; ++i) {
    const std::string n = std::to_string(i), next = std::to_string(i + 1);
    if (i) objects += ",";
    objects.append(R"({"name": "O)").append(n).append(R"(", "id": "o)").append(n);
    objects.append(R"(", "components": [{"type": "Chain")");
    if (i + 1 < kLength) objects.append(R"(, "next": "#o)").append(next).append("\"");
    objects += "}]}";
  }
  WriteContent("scenes/S.json", R"({"objects": [)" + objects + "]}");
  LoadScene("S");
  engine_->Destroy(Find("O0"));
  RunFrames(1);
  EXPECT_GT(Chain::destroyed, 0);
  EXPECT_LT(Chain::destroyed, kLength) << "the frame ends instead of following the chain for ever";
  EXPECT_NE(engine_->FindPath("O249"), nullptr);
  RunFrames(1);
  EXPECT_EQ(Chain::destroyed, kLength) << "what was left pending goes in the next frame";
  EXPECT_EQ(engine_->FindPath("O249"), nullptr);
}

}  // namespace
}  // namespace pb
