/*
 * Plays a session with random input and judges it from two threads. The main thread taps, runs
 * frames and checks for errors, a stuck overlay and controls without effect, reporting these
 * through MonkeyReport. A watchdog thread only reads the count of finished frames and ends the
 * process itself when that stands still, since a hung main thread cannot report anything.
 */
#include "app/monkey.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "app/frame_step.h"
#include "app/screen.h"
#include "platform/base/geometry.h"
#include "services/dialog_manager.h"

namespace pb {
namespace {

constexpr double kFrame = kFixedFrameSeconds;
constexpr double kHangSeconds = 20.0;          // wall time for one frame
constexpr double kOverlayLimitSeconds = 60.0;  // game time with the loading overlay on
constexpr long kQuietTapLimit = 400;           // taps on controls without any effect

// Ends the process when the frame counter stops moving: a hung frame never returns to be checked.
class Watchdog {
 public:
  explicit Watchdog(const std::atomic<int64_t>& frames) : frames_(frames), thread_([this] { Watch(); }) {}
  // The flag is set under the mutex so that the wake-up cannot slip in between Watch's check of it
  // and its wait. The join keeps the thread from outliving the counter it reads.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      is_done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    int64_t seen = frames_.load();
    auto since = std::chrono::steady_clock::now();
    while (!is_done_) {
      // An early wake-up does no harm, as the loop just compares again. Polling every 250 ms means
      // a hang is reported roughly 20 to 20.5 s after the last finished frame.
      wake_.wait_for(lock, std::chrono::milliseconds(250));
      const int64_t now = frames_.load();
      if (now != seen) {
        seen = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::duration<double>(kHangSeconds)) {
        // The counter holds finished frames, so it is also the zero-based number of the one in
        // progress: after 12 finished frames the message names frame 12.
        std::fprintf(stderr, "puzzlebox: monkey: hang: frame %lld did not end within %.0f s\n",
                     static_cast<long long>(now), kHangSeconds);
        // _Exit skips destructors and exit handlers, which could block while the main thread is
        // stuck.
        std::_Exit(1);
      }
    }
  }

  const std::atomic<int64_t>& frames_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool is_done_ = false;
  // Declared last: members are built in this order, so the mutex, condition and flag exist before
  // Watch starts using them.
  std::thread thread_;
};

bool IsLoadingOverlayOn(Engine& engine) {
  DialogManager* dialogs = Find<DialogManager>(engine);
  if (!dialogs || dialogs->dialogs.size() <= DialogManager::kLoadingOverlay) return false;
  GameObject* overlay = dialogs->dialogs[DialogManager::kLoadingOverlay].Get();
  return overlay && overlay->IsActiveInHierarchy();
}

// The objects a tap could reach now, in drawing order.
std::vector<GameObject*> Tappable(Engine& engine) {
  std::vector<GameObject*> found;
  // An inactive or dying object hides its whole subtree. An object is added once, however many of
  // its components take the pointer.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.is_active_self() || o.is_pending_destroy()) return;
    for (const auto& c : o.components())
      if (c->TakesPointer()) {
        found.push_back(&o);
        break;
      }
    for (auto& child : o.children()) walk(*child);
  };
  for (GameObject* root : engine.RootsInDrawOrder()) walk(*root);
  return found;
}

}  // namespace

MonkeyReport RunMonkey(GameSession& session, long taps, uint64_t seed) {
  MonkeyReport report;
  Engine& engine = session.engine();
  FrameStep step(session, nullptr);  // headless: the game's frame, and the screen that takes taps
  Screen& screen = step.screen();
  std::mt19937_64 random(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };

  long events = 0;
  engine.trace().AddSink([&events](const nlohmann::json&) { ++events; });
  std::atomic<int64_t> frames{0};
  Watchdog watchdog(frames);

  double overlay_since = -1;
  long quiet_taps = 0;
  auto where = [&](const std::string& what) {
    return "monkey: tap " + std::to_string(report.taps) + " in scene \"" + engine.scenes().active_scene_name() +
           "\": " + what;
  };
  // Runs frames until the count is reached or a check fails; on false, report.failure is set and
  // the caller must stop. An overlay first seen at game time 12 s fails the run once the time
  // passes 72 s.
  auto run_frames = [&](long count) -> bool {
    for (long n = 0; n < count; ++n) {
      if (auto error = step.Run(kFrame); !error.empty()) {
        report.failure = where(error);
        return false;
      }
      ++frames;
      if (!IsLoadingOverlayOn(engine)) {
        overlay_since = -1;
      } else if (overlay_since < 0) {
        overlay_since = engine.time().now;
      } else if (engine.time().now - overlay_since > kOverlayLimitSeconds) {
        report.failure = where("the loading overlay has been on for more than 60 s");
        return false;
      }
    }
    return true;
  };

  for (report.taps = 0; report.taps < taps;) {
    ++report.taps;
    const long events_before = events;
    const std::string scene_before = engine.scenes().active_scene_name();
    bool is_on_control = false;
    // About 3% of turns go back, 68% aim at a control and 29% hit a random point; with no targets,
    // all taps are random.
    if (chance(0.03)) {
      screen.Back();
    } else {
      Vec2 point{std::uniform_real_distribution<float>(0, kCanvasWidth)(random),
                 std::uniform_real_distribution<float>(0, kCanvasHeight)(random)};
      std::vector<GameObject*> targets = Tappable(engine);
      if (!targets.empty() && chance(0.7)) {
        GameObject* target = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random)];
        point = target->WorldRect().Centre();
        // Another object may cover the target's centre. The tap is still made, but it does not
        // count as one on a control.
        is_on_control = engine.HitTest(point) == target;
      }
      screen.PointerDown(point);
      // One press in five is held for 1 to 40 frames, the others for a single frame, so that the
      // game sees the pointer down before it goes up.
      if (!run_frames(chance(0.2) ? std::uniform_int_distribution<long>(1, 40)(random) : 1)) return report;
      screen.PointerUp(point);
    }
    // Mostly short waits, sometimes long ones (countdowns, timers, loads).
    const long wait = chance(0.1) ? std::uniform_int_distribution<long>(60, 600)(random)
                                  : std::uniform_int_distribution<long>(1, 30)(random);
    if (!run_frames(wait)) return report;

    // Compared only after the wait, so a delayed effect still counts as a reaction to this tap.
    const bool is_reacting = events != events_before || engine.scenes().active_scene_name() != scene_before;
    // Only a reaction clears the count. Quiet misses and back actions leave it alone: 399 quiet
    // control taps, a miss and one more quiet control tap fail the run.
    if (is_reacting || !is_on_control) {
      if (is_reacting) quiet_taps = 0;
    } else if (++quiet_taps >= kQuietTapLimit) {
      report.failure = where(std::to_string(kQuietTapLimit) + " taps on its controls in a row made nothing happen");
      return report;
    }
  }
  return report;
}

}  // namespace pb
