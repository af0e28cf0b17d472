#include "app/window_runner.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "app/screen.h"
#include "platform/render/sdl_window.h"

namespace pb {

namespace {
constexpr double kMaxFrameSeconds = 1.0 / 15.0;
constexpr double kMinFrameSecondsWithoutVsync = 1.0 / 60.0;
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
}  // namespace

int RunWindow(SessionSetup setup) {
  const AppOptions options = setup.options;
  GameSession session(setup);
  Resources resources(session.content_dir());
  std::string error;
  const auto [width, height] = options.window.value_or(std::pair{kDefaultWidth, kDefaultHeight});
  std::unique_ptr<SdlWindow> window = SdlWindow::Open(Screen::kGameName, width, height, resources, error);
  if (!window) {
    std::cerr << "puzzlebox: " << error << " (--headless runs without a display)\n";
    return 1;
  }
  session.preloader = window->renderer().preloader();
  if (error = session.Start(); !error.empty()) {
    std::cerr << "puzzlebox: " << error << "\n";
    return 1;
  }
  SdlRenderer& renderer = window->renderer();
  Screen screen(session.engine(), session.ads());

  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  int status = 0;
  std::string last_error;
  bool is_running = true;
  for (long frame = 0; is_running; ++frame) {
    for (const WindowEvent& event : window->PollEvents()) {
      switch (event.kind) {
        case WindowEvent::Kind::kQuit: is_running = false; break;
        case WindowEvent::Kind::kBack: screen.Back(); break;
        case WindowEvent::Kind::kPointerDown: screen.PointerDown(event.point); break;
        case WindowEvent::Kind::kPointerUp: screen.PointerUp(event.point); break;
      }
    }
    if (!is_running) break;

    const Clock::time_point now = Clock::now();
    const double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrameSeconds);
    last = now;
    // A player's game goes on past a content error (a scene that cannot load stays unloaded, a
    // component that failed has stopped); it is reported once. Headless runs stop on it instead.
    if (error = session.Frame(dt); !error.empty() && error != last_error) {
      std::cerr << "puzzlebox: " << error << "\n";
      last_error = error;
    }
    screen.Draw(renderer);
    renderer.EndFrame();

    if (options.frames && frame + 1 >= *options.frames) break;
    if (options.seconds && session.engine().time().now >= *options.seconds - 1e-9) break;
    if (!window->has_vsync()) {
      const auto next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kMinFrameSecondsWithoutVsync));
      std::this_thread::sleep_until(next);
    }
  }

  if (status == 0 && options.screenshot) {
    if (error = WriteScreenshot(session.engine(), session.ads(), *options.screenshot); !error.empty()) {
      std::cerr << "puzzlebox: --screenshot: " << error << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace pb
