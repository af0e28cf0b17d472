// build/puzzlebox: the game, and the tool that tests and stage designers run.
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/allocator_settings.h"
#include "app/command_line.h"
#include "app/content_checker.h"
#include "app/frame_step.h"
#include "app/game_session.h"
#include "app/monkey.h"
#include "app/screen.h"
#include "app/script_runner.h"
#include "app/solve_command.h"
#include "app/window_runner.h"
#include "platform/base/resources.h"
#include "platform/device/sdl_first_use.h"
#include "stage/stage_text_reader.h"
#include "story/story_script_reader.h"

namespace {

// A headless run without --frames, --seconds or a script plays this long.
constexpr double kDefaultHeadlessSeconds = 10.0;

// Prints a table or story file as JSON rows on stdout, keeping errors on stderr so that the output
// stays parseable. Returns the exit status.
int PrintRows(const std::string& file, bool is_story) {
  auto text = pb::Resources::ReadFile(file);
  if (!text) {
    std::cerr << "puzzlebox: " << file << ": cannot be read\n";
    return 1;
  }
  auto rows = is_story ? pb::ReadStoryRows(*text) : pb::ReadStageTextRows(*text);
  // An indent of -1 puts everything on one line, and the replace handler turns invalid UTF-8 into
  // U+FFFD where dump would otherwise throw.
  std::cout << nlohmann::json(rows).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

// Plays one session and returns the exit status; `script` may be null. Headless, a script wins
// over the monkey, and the monkey over a plain run of frames.
int Run(pb::SessionSetup setup, const pb::Script* script) {
  const pb::AppOptions& o = setup.options;
  if (!o.is_headless) return pb::RunWindow(setup);
  pb::GameSession session(setup);
  if (auto error = session.Start(); !error.empty()) {
    std::cerr << "puzzlebox: " << error << "\n";
    return 1;
  }
  int status = 0;
  if (script) {
    status = pb::RunScript(*script, session);
  } else if (o.monkey) {
    // Without --seed the monkey uses 1, so repeated runs draw the same random numbers.
    pb::MonkeyReport monkey = pb::RunMonkey(session, *o.monkey, o.seed.value_or(1));
    std::cerr << "puzzlebox: " << (monkey.failure.empty() ? "monkey: " + std::to_string(monkey.taps) + " taps, no failure" : monkey.failure) << "\n";
    status = monkey.failure.empty() ? 0 : 1;
  } else {
    pb::FrameStep step(session, nullptr);
    // An explicit frame count wins over seconds. Rounding matters because the division can land
    // just under a whole number, and truncating would then lose a frame.
    long frames = o.frames ? *o.frames
                           : std::lround(o.seconds.value_or(kDefaultHeadlessSeconds) / pb::kFixedFrameSeconds);
    for (long n = 0; n < frames; ++n) {
      if (auto error = step.Run(pb::kFixedFrameSeconds); !error.empty()) {
        std::cerr << "puzzlebox: " << error << "\n";
        return 1;
      }
    }
  }
  return pb::FinishRun(session, o, status);
}

}  // namespace

// Exit status 2 means the command line or the script could not be used; 1 means that a run or
// check failed. The modes are tried in order, so --help wins over the others.
int main(int argc, char** argv) {
  pb::SetUpAllocator();
  pb::SettleSdlFirstUse();  // before any thread: the loader's, the pictures', the sounds'
  std::vector<std::string> args(argv + 1, argv + argc);
  pb::ParseOutcome parsed = pb::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "puzzlebox: " << parsed.error << "\n";
    return 2;
  }
  pb::SessionSetup setup{parsed.options, nullptr, false};
  // A reference, not a copy: what ApplyScriptSetup changes in setup.options also shows through
  // `o`.
  const pb::AppOptions& o = setup.options;
  if (o.is_help) {
    std::cout << pb::UsageText();
    return 0;
  }
  if (o.read_table) return PrintRows(*o.read_table, false);
  if (o.read_story) return PrintRows(*o.read_story, true);
  if (o.solve) return pb::RunSolve(o);
  if (o.is_check) {
    pb::TypeRegistry registry;
    pb::RegisterAllComponents(registry);
    // PB_DEFAULT_CONTENT_DIR is fixed at build time and used only when the command line names no
    // content folder.
    std::filesystem::path content = o.content_dir ? std::filesystem::path(*o.content_dir) : std::filesystem::path(PB_DEFAULT_CONTENT_DIR);
    pb::CheckReport report = pb::CheckContent(content, registry);
    for (const auto& problem : report.problems) std::cout << problem << "\n";
    std::cout << "content check: " << report.scenes << " scenes, " << report.prefabs << " prefabs, " << report.tables
              << " text tables, " << report.stories << " story scripts, " << report.scripts << " walkthroughs: "
              << (report.problems.empty() ? "no problems" : std::to_string(report.problems.size()) + " problems") << "\n";
    return report.problems.empty() ? 0 : 1;
  }

  if (o.script) {
    pb::Script script;
    if (auto error = pb::ReadScript(*o.script, script); !error.empty()) {
      std::cerr << "puzzlebox: " << error << "\n";
      return 2;
    }
    if (auto error = pb::ApplyScriptSetup(script, setup); !error.empty()) {
      std::cerr << "puzzlebox: " << error << "\n";
      return 2;
    }
    // Set after ApplyScriptSetup, so a scripted run is headless whatever the options said before,
    // and Run never takes the window branch with a script.
    setup.options.is_headless = true;
    return Run(setup, &script);
  }
  return Run(setup, nullptr);
}
