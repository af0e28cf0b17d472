#include "app/window_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "app/frame_step.h"
#include "app/screen.h"
#include "platform/render/canvas_viewport.h"
#include "platform/render/picture_preloader.h"
#include "platform/render/sdl_window.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#endif

namespace pb {

namespace {
constexpr double kMaxFrameSeconds = 1.0 / 15.0;
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;

using SteadyClock = std::chrono::steady_clock;

double MillisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// With PB_START_TIMES set, the start's steps print the ms since the run began, to stderr.
class StartTimes {
 public:
  void Mark(const char* step) const {
    if (is_on_) std::fprintf(stderr, "start_ms %s=%.3f\n", step, MillisecondsBetween(begin_, SteadyClock::now()));
  }

 private:
  const SteadyClock::time_point begin_ = SteadyClock::now();
  const bool is_on_ = std::getenv("PB_START_TIMES") != nullptr;
};

// One window run: what lives from the first frame to the last, and the frame of the loop.
class WindowLoop {
 public:
  explicit WindowLoop(SessionSetup setup) : options_(setup.options), session_(std::move(setup)) {}

  // Opens the window and starts the game. Returns an error, or empty.
  std::string Open() {
    std::string error;
    const auto [width, height] = options_.window.value_or(std::pair{kDefaultWidth, kDefaultHeight});
#ifdef __EMSCRIPTEN__
    // A page's canvas has the size the page gives it, known once the window is open; and without
    // threads nothing could be made meanwhile.
    window_ = SdlWindow::Open(Screen::kGameName, width, height, resources_, error);
    if (!window_) return error + " (--headless runs without a display)";
    session_.preloader = window_->renderer().preloader();
    if (error = session_.Start(); !error.empty()) return error;
#else
    // The session starts first, so that the first scene's pictures are made while SDL connects to
    // the display and opens the window, for an output of the window's size; the renderer then takes
    // them ready. Should its output differ (a high-density display), it makes them at its size.
    // Threads that call SDL run from here on, which main() made safe first (sdl_first_use.h).
    auto preloader = std::make_shared<PicturePreloader>(resources_);
    preloader->SetOutput(CanvasViewport::Fit(width, height), width, height);
    session_.preloader = preloader;
    if (error = session_.Start(); !error.empty()) return error;
    times_.Mark("session");
    window_ = SdlWindow::Open(Screen::kGameName, width, height, resources_, error, preloader);
    if (!window_) {
      session_.DiscardStart();  // as when the window was opened first: no save or log of a run never shown
      return error + " (--headless runs without a display)";
    }
    times_.Mark("window");
#endif
    step_ = std::make_unique<FrameStep>(session_, &window_->renderer());
    const int hz = window_->refresh_hz();
    frame_period_ = hz > 0 ? 1.0 / hz : kFixedFrameSeconds;
    last_ = SteadyClock::now();
    return "";
  }

  // One frame: input, the game's step, drawing. False once the run is over.
  bool Tick() {
    const SteadyClock::time_point start = SteadyClock::now();
    for (const WindowEvent& event : window_->PollEvents()) {
      switch (event.kind) {
        case WindowEvent::Kind::kQuit: is_running_ = false; break;
        case WindowEvent::Kind::kBack: Back(); break;
        case WindowEvent::Kind::kRedraw: step_->Redraw(); break;
        case WindowEvent::Kind::kPointerDown: step_->screen().PointerDown(event.point); break;
        case WindowEvent::Kind::kPointerUp: step_->screen().PointerUp(event.point); break;
      }
    }
    if (!is_running_) return false;

    const double dt = std::min(std::chrono::duration<double>(start - last_).count(), kMaxFrameSeconds);
    last_ = start;
    if (is_benchmark()) step_->Redraw();
    // A player's game goes on past a content error (a scene that cannot load stays unloaded, a
    // component that failed has stopped); it is reported once. Headless runs stop on it instead.
    if (std::string error = step_->Run(dt); !error.empty() && error != last_error_) {
      std::cerr << "puzzlebox: " << error << "\n";
      last_error_ = error;
    }
    const SteadyClock::time_point drawn = SteadyClock::now();
    if (is_benchmark() && !Measure(start, drawn)) return false;
    if (options_.seconds && session_.engine().time().now >= *options_.seconds - 1e-9) return false;
    return is_running_;
  }

  // Sleeps what is left of the frame that began at `start` (not in benchmarks).
  void Pace(SteadyClock::time_point start) const {
    if (is_benchmark()) return;
    const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(frame_period_));
    if (SteadyClock::now() < end) std::this_thread::sleep_until(end);
  }

  int Finish() { return FinishRun(session_, options_, 0); }

  // The page's own input, handled while the browser runs the page's event handler (a link then
  // opens from the player's tap): a press or release at (x, y) of the canvas's `width` x `height`
  // pixels; the back gesture, false when nothing on screen goes back.
  void PagePointer(bool is_down, float x, float y, int width, int height) {
    const Vec2 point = CanvasViewport::Fit(width, height).ToCanvas({x, y});
    if (is_down) step_->screen().PointerDown(point);
    else step_->screen().PointerUp(point);
  }
  bool PageBack() { return step_->screen().Back(); }
  // Where the object at `path` (as scripts name it) is drawn, in the canvas's pixels, as "x y";
  // empty when it is not on. The browser test taps there.
  std::string PagePlaceOf(const std::string& path, int width, int height) {
    GameObject* o = session_.engine().FindPath(path);
    if (!o || !o->IsActiveInHierarchy()) return "";
    const Rect out = CanvasViewport::Fit(width, height).ToOutput(o->WorldRect());
    return std::to_string(out.x + out.w / 2) + " " + std::to_string(out.y + out.h / 2);
  }
  void Redraw() { step_->Redraw(); }

 private:
  bool is_benchmark() const { return options_.frames.has_value(); }

  void Back() {
    if (step_->screen().Back()) return;
#ifndef __EMSCRIPTEN__
    // Nothing on screen goes back: the desktop game asks before it quits (a page cannot quit).
    if (!step_->screen().AskToQuit([this] { is_running_ = false; })) is_running_ = false;
#endif
  }

  // Records the benchmark's figures for a frame begun at `start` and presented at `end`. False
  // when the benchmark is complete.
  bool Measure(SteadyClock::time_point start, SteadyClock::time_point end) {
    if (!has_first_frame_) {
      has_first_frame_ = true;
      times_.Mark("first_frame");
      const auto unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::system_clock::now().time_since_epoch()).count();
      std::printf("first_frame_unix_ms=%lld\n", static_cast<long long>(unix_ms));
      std::printf("load_to_first_frame_ms=%.3f\n", MillisecondsBetween(run_start_, end));
      std::fflush(stdout);
      return *options_.frames > 0;
    }
    frame_ms_.push_back(MillisecondsBetween(start, end));
    if (static_cast<long>(frame_ms_.size()) < *options_.frames) return true;
    double total = 0;
    for (double ms : frame_ms_) total += ms;
    std::vector<double> sorted = frame_ms_;
    std::sort(sorted.begin(), sorted.end());
    const size_t p99 = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(0.99 * sorted.size())) - 1);
    std::printf("mean_ms_per_frame=%.3f\n", total / frame_ms_.size());
    std::fflush(stdout);
    std::printf("p99_ms_per_frame=%.3f\n", sorted[p99]);
    std::fflush(stdout);
    return false;
  }

  const SteadyClock::time_point run_start_ = SteadyClock::now();
  StartTimes times_;
  AppOptions options_;
  GameSession session_;
  Resources resources_{session_.content_dir()};  // the window's renderer reads through these
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<FrameStep> step_;
  double frame_period_ = kFixedFrameSeconds;
  SteadyClock::time_point last_;
  std::string last_error_;
  bool is_running_ = true;
  bool has_first_frame_ = false;
  std::vector<double> frame_ms_;
};

#ifdef __EMSCRIPTEN__
WindowLoop* page_loop = nullptr;
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" {
EMSCRIPTEN_KEEPALIVE void pb_web_pointer(int is_down, float x, float y, int width, int height) {
  if (page_loop) page_loop->PagePointer(is_down != 0, x, y, width, height);
}
EMSCRIPTEN_KEEPALIVE int pb_web_back() { return page_loop && page_loop->PageBack() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* pb_web_place_of(const char* path, int width, int height) {
  static std::string place;
  place = page_loop ? page_loop->PagePlaceOf(path, width, height) : "";
  return place.c_str();
}
EMSCRIPTEN_KEEPALIVE void pb_web_fonts_arrived() {
  if (page_loop) page_loop->Redraw();
}
}
#endif

int RunWindow(SessionSetup setup) {
#ifdef __EMSCRIPTEN__
  // The browser drives the frames and the page outlives main(): the loop lives on the heap.
  auto* loop = new WindowLoop(std::move(setup));
  if (std::string error = loop->Open(); !error.empty()) {
    std::cerr << "puzzlebox: " << error << "\n";
    return 1;
  }
  // Taps come from the page's handlers (pb_web_pointer), not from SDL's.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_FINGERDOWN, SDL_FINGERUP})
    SDL_EventState(type, SDL_IGNORE);
  page_loop = loop;
  emscripten_set_main_loop_arg([](void* arg) { static_cast<WindowLoop*>(arg)->Tick(); }, loop, 0, false);
  return 0;
#else
  WindowLoop loop(std::move(setup));
  if (std::string error = loop.Open(); !error.empty()) {
    std::cerr << "puzzlebox: " << error << "\n";
    return 1;
  }
  for (;;) {
    const SteadyClock::time_point start = SteadyClock::now();
    if (!loop.Tick()) break;
    loop.Pace(start);
  }
  return loop.Finish();
#endif
}

}  // namespace pb
