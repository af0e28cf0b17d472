// The cost of the engine over bare SDL2, on the demo scene (content/scenes/Demo.json) drawn with
// SDL's software renderer on a 1080x1920 surface:
//
//   Engine/StartToFirstFrame   a game session started on the demo (settings, save store, scene
//                              file, objects), a renderer made, one frame run and drawn
//   Engine/Frame               one more frame run and drawn, caches warm
//   BareSdl/StartToFirstFrame  a plain SDL2 program that makes the same renderer, loads the same
//                              pictures at the same sizes and the same texts in the same font, and
//                              draws them once
//   BareSdl/Frame              the same draws again
//
// The bare program's draw list is taken from one engine frame, so both draw exactly the same.
// After the runs the figures are printed side by side with their ratio (engine / bare).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <variant>

#include "app/game_session.h"
#include "bare_program.h"
#include "draw_list.h"
#include "app/screen.h"
#include "platform/render/sdl_renderer.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

pb::SessionSetup DemoSetup() {
  pb::SessionSetup setup;
  setup.options.is_headless = true;
  setup.options.scene = "Demo";
  setup.is_scripted = true;  // a scratch save store and analytics file of its own
  return setup;
}

// An engine session on the demo with the renderer the screenshots use.
// As the window runner does, the renderer comes first, so that the scene's pictures are prepared
// while it loads.
struct EngineRun {
  EngineRun() : session(DemoSetup()), resources(session.content_dir()) {
    std::string error;
    renderer = pb::SdlRenderer::CreateOffscreen(resources, kWidth, kHeight, error);
    if (!renderer) throw std::runtime_error(error);
    renderer->SetTextLanguage("ja");
    session.preloader = renderer->preloader();
    if (auto error = session.Start(); !error.empty()) throw std::runtime_error(error);
  }
  void Frame() {
    if (auto error = session.Frame(kFrame); !error.empty()) throw std::runtime_error(error);
    pb::Screen(session.engine(), session.ads()).Draw(*renderer);
    renderer->EndFrame();
  }
  pb::GameSession session;
  pb::Resources resources;
  std::unique_ptr<pb::SdlRenderer> renderer;
};

// ---- the draw list, recorded from the engine ----

using pb_bench::Draw;
using pb_bench::FillDraw;
using pb_bench::RecordingRenderer;
using pb_bench::SpriteDraw;
using pb_bench::TextDraw;

const std::vector<Draw>& DemoDraws() {
  static const std::vector<Draw> draws = [] {
    EngineRun run;
    run.Frame();
    RecordingRenderer recorder(run.session.engine().resources());
    pb::Screen(run.session.engine(), run.session.ads()).Draw(recorder);
    return recorder.draws;
  }();
  return draws;
}

// ---- the bare SDL2 program ----

// The demo scene's draw list on a software renderer of its own, as a bare program would set it up.
struct BareDemo {
  BareDemo()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        program(std::make_unique<pb_bench::BareProgram>(
            renderer, DemoDraws(), std::string(PB_DEFAULT_GENERATED_DIR) + "/fonts/gen/ui-ja.otf")) {}
  ~BareDemo() {
    program.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Frame() { program->Frame(); }

  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<pb_bench::BareProgram> program;
};

// ---- benchmarks ----

void EngineStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto run = std::make_unique<EngineRun>();
    run->Frame();
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}

void EngineFrame(benchmark::State& state) {
  EngineRun run;
  for (int i = 0; i < 10; ++i) run.Frame();
  for (auto _ : state) run.Frame();
}

void BareStartToFirstFrame(benchmark::State& state) {
  DemoDraws();  // recorded once, before the clock runs
  for (auto _ : state) {
    auto program = std::make_unique<BareDemo>();
    program->Frame();
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
  }
}

void BareFrame(benchmark::State& state) {
  BareDemo program;
  for (int i = 0; i < 10; ++i) program.Frame();
  for (auto _ : state) program.Frame();
}

BENCHMARK(EngineStartToFirstFrame)->Name("Engine/StartToFirstFrame")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareStartToFirstFrame)->Name("BareSdl/StartToFirstFrame")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EngineFrame)->Name("Engine/Frame")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareFrame)->Name("BareSdl/Frame")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console report, then the engine against bare SDL2 per figure.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // "Engine/Frame/min_time:2.000" -> "Engine/Frame"
        const std::string name = run.benchmark_name();
        ms_[name.substr(0, name.find("/min_time"))] = run.GetAdjustedRealTime();
      }
  }
  void Compare() const {
    std::printf("\n%-22s %12s %12s %8s\n", "demo scene", "engine", "bare SDL2", "ratio");
    for (const char* figure : {"StartToFirstFrame", "Frame"}) {
      auto engine = ms_.find(std::string("Engine/") + figure);
      auto bare = ms_.find(std::string("BareSdl/") + figure);
      if (engine == ms_.end() || bare == ms_.end()) continue;
      std::printf("%-22s %9.2f ms %9.2f ms %8.2f\n", figure, engine->second, bare->second, engine->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Compare();
  benchmark::Shutdown();
  return 0;
}
