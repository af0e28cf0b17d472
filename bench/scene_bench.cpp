// puzzlebox_scene_bench: the real game's frames at 1080x1920 on SDL's software renderer, in a
// window (under a display) or offscreen, timed one by one.
//
//   puzzlebox_scene_bench [--window] --scene NAME [--frames N]   steady frames of one scene,
//       each drawn whole: one warm-up frame, then N timed frames; prints mean_ms_per_frame= and
//       p99_ms_per_frame=
//   puzzlebox_scene_bench --scene NAME --frames N --draws        also lists the last frame's
//       draws, costliest first
//   puzzlebox_scene_bench --scene NAME --frames N --bare         also times, in the same run, a
//       bare SDL2 program replaying the scene's last frame (same pictures at the same sizes, same
//       texts, plain SDL calls) and a bare SDL2 program drawing a kit-style stage (a room, bars,
//       slots, objects, a line of text): bare_replay_ms_per_frame=, bare_kit_ms_per_frame=
//   puzzlebox_scene_bench [--window] --script FILE               a walkthrough played with every
//       frame drawn (again where it changed) at the window's pace of 60 a second; prints each scene change's worst frame (from 30 frames before its activation
//       to 10 after), the worst of all, the total of the frames' work, the peak RSS, where the
//       resident size sampled after each frame was largest and in which frame the high-water
//       mark last rose, with what each was made of (with PB_BENCH_RSS=1, each new largest as it
//       comes)
//   puzzlebox_scene_bench --bare-start    a bare SDL2 program's start: a 1080x1920 window, the
//       kit-style stage's pictures and text made, drawn once and presented; prints
//       first_frame_unix_ms= (the yardstick for the game's --frames 0)
//
// A frame is the engine's step, the drawing and the present, as the window runner does them.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <variant>

#include "app/allocator_settings.h"
#include "app/game_session.h"
#include "bare_program.h"
#include "draw_list.h"
#include "app/screen.h"
#include "app/script_runner.h"
#include "platform/device/sdl_first_use.h"
#include "platform/render/sdl_renderer.h"
#include "platform/render/sdl_window.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
using Clock = std::chrono::steady_clock;

double RssMb() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// What the resident size is made of, in MB: anonymous (the heap, mapped blocks, threads' stacks),
// file-backed (the program, libraries, fonts) and shared (the X server's image of the window);
// and of the allocator's memory, what is in use and what is free but still held.
std::string RssParts() {
  std::map<std::string, long> kb;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      char key[64];
      long value = 0;
      if (std::sscanf(line, "%63[^:]: %ld", key, &value) == 2) kb[key] = value;
    }
    std::fclose(status);
  }
  const struct mallinfo2 m = mallinfo2();
  constexpr double kMb = 1024.0 * 1024.0;
  char text[256];
  std::snprintf(text, sizeof text,
                "anon %.1f, file %.1f, shared %.1f; allocator: in use %.1f (mapped blocks %.1f), free but held %.1f", kb["RssAnon"] / 1024.0,
                kb["RssFile"] / 1024.0, kb["RssShmem"] / 1024.0, (m.uordblks + m.hblkhd) / kMb, m.hblkhd / kMb, m.fordblks / kMb);
  return text;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Options {
  bool is_window = false;
  bool is_bare = false;
  bool is_listing_draws = false;
  std::string scene;
  std::string script;
  long frames = 300;
};

// Passes every draw on to the real renderer and times it.
class TimingRenderer : public pb::Renderer {
 public:
  explicit TimingRenderer(pb::SdlRenderer& to) : to_(to) {}
  struct Entry {
    std::string what;
    double ms;
  };
  std::vector<Entry> entries;

  void BeginFrame(pb::Color clear) override {
    entries.clear();
    Time("clear", [&] { to_.BeginFrame(clear); });
  }
  void DrawSprite(const pb::SpriteRef& sprite, pb::Rect dst, pb::Color tint) override {
    Time(Describe("sprite " + sprite.name, dst, tint), [&] { to_.DrawSprite(sprite, dst, tint); });
  }
  void DrawSpriteFitted(const pb::SpriteRef& sprite, pb::Rect dst, pb::Color tint) override {
    Time(Describe("fitted " + sprite.name, dst, tint), [&] { to_.DrawSpriteFitted(sprite, dst, tint); });
  }
  void FillRect(pb::Rect dst, pb::Color color) override {
    Time(Describe("fill", dst, color), [&] { to_.FillRect(dst, color); });
  }
  void DrawText(const std::string& text, pb::Rect box, const pb::TextStyle& style) override {
    Time(Describe("text " + text.substr(0, 24), box, style.color), [&] { to_.DrawText(text, box, style); });
  }
  void EndFrame() override { Time("present", [&] { to_.EndFrame(); }); }
  void SetTextLanguage(std::string code) override { to_.SetTextLanguage(code); }

 private:
  static std::string Describe(const std::string& what, pb::Rect r, pb::Color c) {
    char text[96];
    std::snprintf(text, sizeof text, " %.0fx%.0f alpha %.2f", r.w, r.h, c.a);
    return what + text;
  }
  template <class F>
  void Time(std::string what, F&& draw) {
    const Clock::time_point start = Clock::now();
    draw();
    entries.push_back({std::move(what), std::chrono::duration<double, std::milli>(Clock::now() - start).count()});
  }
  pb::SdlRenderer& to_;
};

// ---- bare SDL2 programs ----

using pb_bench::Draw;
using pb_bench::FillDraw;
using pb_bench::RecordingRenderer;
using pb_bench::SpriteDraw;
using pb_bench::TextDraw;


// What a plain SDL2 program does: every picture rasterised once at its size, every text rendered
// once, then each frame a clear and the copies and fills in order, blended as SDL sets them up.
using pb_bench::BareProgram;

// A stage as a kit's sample would draw it: a room picture, the top and bottom bars, six item
// slots, a few objects of the room, the stage's title.
std::vector<Draw> KitStage(const pb::Resources& resources) {
  auto file = [&](const char* name) { return resources.FindSprite(name).value_or("").string(); };
  const pb::Color white{1, 1, 1, 1};
  std::vector<Draw> draws{
      FillDraw{{0, 0, 1080, 1920}, {0.96f, 0.92f, 0.86f, 1}},
      SpriteDraw{file("rooms/room1"), {0, 160, 1080, 1400}, white},
      FillDraw{{0, 0, 1080, 160}, {0.56f, 0.35f, 0.2f, 1}},
      FillDraw{{0, 1560, 1080, 360}, {0.56f, 0.35f, 0.2f, 1}},
      SpriteDraw{file("objects/stage1/mouse_sit"), {200, 900, 300, 300}, white},
      SpriteDraw{file("objects/stage1/socket"), {700, 700, 200, 200}, white},
      SpriteDraw{file("objects/stage1/glint"), {500, 500, 160, 160}, white},
  };
  for (int i = 0; i < 6; ++i) draws.push_back(SpriteDraw{file("ui/item_slot"), {float(i * 180), 1580, 180, 180}, white});
  pb::TextStyle title;
  title.font_size = 44;
  draws.push_back(TextDraw{"Stage 1: A Quiet Room", {200, 40, 680, 80}, title});
  return draws;
}

double MeanFrameMs(BareProgram& program, long frames) {
  program.Frame();  // warm-up
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < frames; ++i) program.Frame();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / static_cast<double>(std::max(1L, frames));
}

// The drawing target: a 1080x1920 window, or a surface of that size.
struct Target {
  std::unique_ptr<pb::SdlWindow> window;
  std::unique_ptr<pb::SdlRenderer> offscreen;
  pb::SdlRenderer& renderer() { return window ? window->renderer() : *offscreen; }
};

int BareStart() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::cerr << SDL_GetError() << "\n", 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1080, 1920, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!renderer) return std::cerr << SDL_GetError() << "\n", 1;
  const pb::Resources resources(PB_DEFAULT_CONTENT_DIR);
  const std::string font = resources.FindFile("fonts/gen/ui-ja.otf").value_or("").string();
  {
    BareProgram kit(renderer, KitStage(resources), font);
    kit.Frame();
    SDL_RenderPresent(renderer);
    const auto unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("first_frame_unix_ms=%lld\n", static_cast<long long>(unix_ms));
    std::fflush(stdout);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int Run(const Options& options) {
  pb::SessionSetup setup;
  // In a window the game runs as a player's does: scenes load in the background and sound plays
  // (on SDL's silent driver unless another is asked for).
  setup.options.is_headless = !options.is_window;
  if (options.is_window) setenv("SDL_AUDIODRIVER", "dummy", 0);
  setup.is_scripted = true;
  pb::Script script;
  if (!options.script.empty()) {
    if (auto error = pb::ReadScript(options.script, script); !error.empty()) return std::cerr << error << "\n", 1;
    if (auto error = pb::ApplyScriptSetup(script, setup); !error.empty()) return std::cerr << error << "\n", 1;
  } else {
    setup.options.scene = options.scene;
  }
  const Clock::time_point started = Clock::now();
  pb::GameSession session(setup);
  pb::Resources resources(session.content_dir());
  Target target;
  std::string error;
  if (options.is_window) {
    target.window = pb::SdlWindow::Open("puzzlebox bench", 1080, 1920, resources, error);
  } else {
    target.offscreen = pb::SdlRenderer::CreateOffscreen(resources, 1080, 1920, error);
  }
  if (!target.window && !target.offscreen) return std::cerr << error << "\n", 1;
  session.preloader = target.renderer().preloader();
  // Steady frames are timed drawn whole, as the bare programs draw them; a walkthrough is played
  // as a player sees it, where a frame draws again only what changed.
  if (options.script.empty()) target.renderer().SetPartialRedraw(false);
  if (error = session.Start(); !error.empty()) return std::cerr << error << "\n", 1;

  std::vector<double> frame_ms;
  std::vector<std::pair<size_t, std::string>> activations;  // frame index, scene
  std::vector<double> rss_at_activation;
  std::string scene_name;
  double peak_rss = 0;
  std::string peak_rss_at;  // where the resident size was largest, as sampled after each frame
  double peak_high = 0;
  std::string peak_high_at;  // the frame in which the high-water mark last rose
  bool has_first_frame = false;
  auto draw = [&] {
    const Clock::time_point start = Clock::now();
    if (target.window) target.window->PollEvents();
    pb::Screen(session.engine(), session.ads()).Draw(target.renderer());
    target.renderer().EndFrame();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!has_first_frame) {
      has_first_frame = true;
      std::printf("start_to_first_frame_ms=%.1f\n", std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    return ms;
  };
  Clock::time_point frame_start = Clock::now();
  session.after_frame = [&] {
    const Clock::time_point step_end = Clock::now();
    const double draw_ms = draw();
    const Clock::time_point now = Clock::now();
    // What a slow frame spent, for PB_BENCH_SLOW_MS: its step, its drawing and what that went on.
    char spent[320];
    {
      const pb::SdlRenderer::FrameCosts c = target.renderer().last_frame_costs();
      std::snprintf(spent, sizeof spent,
                    "step %.1f, draw %.1f: %d textures made ahead %.1f, %d textures of ready pictures %.1f, %d pictures made or "
                    "waited for %.1f, %d lines %.1f, %d layouts %.1f, %d fonts %.1f, drawing %.1f, present %.1f",
                    std::chrono::duration<double, std::milli>(step_end - frame_start).count(), draw_ms, c.ahead, c.ahead_ms, c.prepared, c.prepared_ms,
                    c.made, c.made_ms, c.lines, c.line_ms, c.layouts, c.layout_ms, c.fonts, c.font_ms, c.flush_ms, c.present_ms);
    }
    frame_ms.push_back(std::chrono::duration<double, std::milli>(now - frame_start).count());
    // A walkthrough's waits count frames of 1/60 s, while its scenes load in real time: its
    // frames keep the window runner's pace, and only their work is counted.
    if (!options.script.empty()) std::this_thread::sleep_until(frame_start + std::chrono::microseconds(16667));
    frame_start = Clock::now();
    const std::string name = session.engine().scenes().active_scene_name();
    if (std::getenv("PB_BENCH_SLOW_MS") && frame_ms.back() > std::atof(std::getenv("PB_BENCH_SLOW_MS")))
      std::printf("slow frame %zu %.1f ms in %s (%s)\n", frame_ms.size() - 1, frame_ms.back(), name.c_str(), spent);
    // The resident size sampled after the frame, and the high-water mark, which also catches what
    // came and went within it (pictures being made on the loader's threads, say).
    const double rss = RssMb(), high = PeakRssMb();
    if (rss > peak_rss || high > peak_high) {
      const pb::SdlRenderer::Holdings held = target.renderer().holdings();
      char renderer_part[200];
      std::snprintf(renderer_part, sizeof renderer_part, "; renderer: %zu pictures %.1f, %zu lines %.1f, strips %.1f, %zu prepared %.1f",
                    held.pictures, held.picture_bytes / 1048576.0, held.lines, held.line_bytes / 1048576.0,
                    held.strip_bytes / 1048576.0, held.prepared, held.prepared_bytes / 1048576.0);
      const std::string at = "frame " + std::to_string(frame_ms.size() - 1) + " in " + name + " (" + RssParts() + renderer_part + ")";
      if (rss > peak_rss) {
        peak_rss = rss;
        peak_rss_at = at;
        if (std::getenv("PB_BENCH_RSS")) std::printf("rss %.1f MB at %s\n", peak_rss, at.c_str());
      }
      if (high > peak_high) {
        peak_high = high;
        peak_high_at = at;
        if (std::getenv("PB_BENCH_RSS")) std::printf("high-water mark %.1f MB after %s\n", peak_high, at.c_str());
      }
    }
    if (name != scene_name) {
      activations.emplace_back(frame_ms.size() - 1, name);
      rss_at_activation.push_back(RssMb());
    }
    scene_name = name;
  };

  if (!options.script.empty()) {
    frame_start = Clock::now();
    const int status = pb::RunScript(script, session);
    if (status != 0) return status;
    double worst = 0, total = 0;
    for (double ms : frame_ms) total += ms;
    for (size_t i = 0; i < activations.size(); ++i) {
      const auto& [index, name] = activations[i];
      const size_t from = index >= 30 ? index - 30 : 0;
      const size_t to = std::min(frame_ms.size(), index + 11);
      const auto at = std::max_element(frame_ms.begin() + from, frame_ms.begin() + to);
      worst = std::max(worst, *at);
      std::printf("change %-14s frame %6zu worst %7.1f ms at %+d, activation frame %6.1f ms, rss %.0f MB\n", name.c_str(),
                  index, *at, static_cast<int>(at - frame_ms.begin()) - static_cast<int>(index), frame_ms[index],
                  rss_at_activation[i]);
    }
    std::printf("largest resident size sampled: %.1f MB at %s\n", peak_rss, peak_rss_at.c_str());
    std::printf("high-water mark %.1f MB reached in %s\n", peak_high, peak_high_at.c_str());
    std::printf("scene_changes=%zu\nworst_change_frame_ms=%.1f\nframes=%zu\ntotal_ms=%.0f\npeak_rss_mb=%.1f\n",
                activations.size(), worst, frame_ms.size(), total, PeakRssMb());
    return 0;
  }

  frame_start = Clock::now();
  for (long i = 0; i <= options.frames; ++i) {
    if (error = session.Frame(kFrame); !error.empty()) return std::cerr << error << "\n", 1;
  }
  if (options.is_listing_draws) {
    TimingRenderer timing(target.renderer());
    pb::Screen(session.engine(), session.ads()).Draw(timing);
    timing.EndFrame();
    std::sort(timing.entries.begin(), timing.entries.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    double sum = 0;
    for (const auto& e : timing.entries) sum += e.ms;
    std::printf("%zu draws, %.2f ms\n", timing.entries.size(), sum);
    for (const auto& e : timing.entries) std::printf("%8.3f ms  %s\n", e.ms, e.what.c_str());
  }
  if (options.is_bare) {
    // Same output kind as the game's (an offscreen surface of the same size), one after the other.
    RecordingRenderer recorder(session.engine().resources());
    pb::Screen(session.engine(), session.ads()).Draw(recorder);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* bare_renderer = SDL_CreateSoftwareRenderer(surface);
    const std::string font = resources.FindFile("fonts/gen/ui-ja.otf").value_or("").string();
    {
      BareProgram replay(bare_renderer, recorder.draws, font);
      std::printf("bare_replay_ms_per_frame=%.3f\n", MeanFrameMs(replay, options.frames));
    }
    {
      BareProgram kit(bare_renderer, KitStage(resources), font);
      std::printf("bare_kit_ms_per_frame=%.3f\n", MeanFrameMs(kit, options.frames));
    }
    SDL_DestroyRenderer(bare_renderer);
    SDL_FreeSurface(surface);
  }
  std::vector<double> timed(frame_ms.begin() + 1, frame_ms.end());  // the first is the warm-up
  double total = 0;
  for (double ms : timed) total += ms;
  std::sort(timed.begin(), timed.end());
  const double p99 = timed.empty() ? 0 : timed[std::min(timed.size() - 1, timed.size() * 99 / 100)];
  std::printf("mean_ms_per_frame=%.3f\np99_ms_per_frame=%.3f\npeak_rss_mb=%.1f\n", timed.empty() ? 0 : total / timed.size(), p99,
              PeakRssMb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  pb::SetUpAllocator();  // as the game's main() does
  pb::SettleSdlFirstUse();
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--bare-start") return BareStart();
    if (arg == "--window") options.is_window = true;
    else if (arg == "--draws") options.is_listing_draws = true;
    else if (arg == "--bare") options.is_bare = true;
    else if (arg == "--scene" && i + 1 < argc) options.scene = argv[++i];
    else if (arg == "--script" && i + 1 < argc) options.script = argv[++i];
    else if (arg == "--frames" && i + 1 < argc) options.frames = std::stol(argv[++i]);
    else {
      std::cerr << "usage: puzzlebox_scene_bench [--window] (--scene NAME [--frames N] | --script FILE)\n";
      return 2;
    }
  }
  if (options.scene.empty() == options.script.empty()) {
    std::cerr << "puzzlebox_scene_bench: give --scene or --script\n";
    return 2;
  }
  return Run(options);
}
