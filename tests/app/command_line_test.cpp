// The executable's command line and scripts, run as designers and tests run them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "support/test_name.h"

namespace pb {
namespace {

// An exit code of -1 means that the command could not be started or did not end by a normal exit.
struct RunResult {
  int exit_code;
  std::string output;  // standard output and error together
};

// `args` becomes part of a shell command, so the caller has to quote anything the shell would
// interpret. The dummy drivers let the program run without a display or sound device.
RunResult RunPuzzlebox(const std::string& args) {
  std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + PB_EXECUTABLE + " " + args + " 2>&1";
  RunResult result{-1, ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
  // Called only after the output has been read to its end. The value is a wait status, from which
  // the exit code has to be extracted.
  int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The process id keeps test programs running at the same time apart. Within one process the same
// name overwrites the earlier file, so files needed together must have different names.
std::string WriteTemp(const std::string& name, const std::string& text) {
  auto path = std::filesystem::temp_directory_path() / ("pb-cli-" + std::to_string(::getpid()) + "-" + name);
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // program reads it.
  std::ofstream(path) << text;
  return path.string();
}

// `message` may be just a part of the expected error, since it is searched for as a substring.
struct BadLine {
  std::vector<std::string> args;
  const char* message;
};

class BadCommandLineTest : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLineTest, GivesAOneLineError) {
  // Parses in the test process without starting the program, which keeps many cases cheap; the
  // exit code is tested separately below.
  ParseOutcome parsed = ParseCommandLine(GetParam().args);
  EXPECT_THAT(parsed.error, testing::HasSubstr(GetParam().message));
  // Matters most for the row whose value is itself a line feed: the error has to show it escaped
  // instead of printing it.
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    testing::Values(BadLine{{"--bogus"}, "unknown option --bogus"}, BadLine{{"--seed"}, "--seed needs a value"},
                    BadLine{{"--seed", "-3"}, "--seed: expected a non-negative integer"},
                    BadLine{{"--date", "2026-02-30T00:00:00"}, "--date: expected YYYY-MM-DDTHH:MM:SS"},
                    BadLine{{"--date", "tomorrow"}, "--date"}, BadLine{{"--lang", "x"}, "--lang"},
                    BadLine{{"--frames", "ten"}, "--frames"}, BadLine{{"--seconds", "nan"}, "--seconds"},
                    BadLine{{"--window", "540by960"}, "--window"},
                    BadLine{{"--seconds", "1e18"}, "--seconds: expected a number of seconds from 0"},
                    BadLine{{"--ads", "bogus"}, "--ads: expected one of sim, reward"},
                    BadLine{{"--scene", "Title\x1b[2J"}, "--scene: expected a scene name such as Title, got \"Title\\u001b[2J\""},
                    BadLine{{"--scene", "../outside"}, "--scene: expected a scene name"},
                    BadLine{{"--scene", "/etc/passwd"}, "--scene: expected a scene name"},
                    BadLine{{"--state-limit", "\n"}, "--state-limit: expected a positive integer, got \"\\n\""}),
    [](const auto& info) { std::string line; for (const auto& a : info.param.args) line += " " + a; return TestName(line); });

TEST(CommandLineTest, AWrongFlagExitsWithCodeTwo) {
  // The single quotes are essential: this string goes through a shell, and they make the whole
  // text one argument of --lang. Without them the shell would end the command at the semicolon and
  // run the rest.
  RunResult r = RunPuzzlebox("--lang '; rm -rf /'");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.output, testing::HasSubstr("--lang"));
}

TEST(CommandLineTest, EveryWrongValueExitsWithCodeTwo) {
  // The same kinds of value are refused by the parser test above; here they go through the real
  // program to show that the error reaches the exit code.
  for (const char* args : {"--ads bogus", "--seconds 1e18", "--scene ../x"}) {
    EXPECT_EQ(RunPuzzlebox(std::string("--headless ") + args).exit_code, 2) << args;
  }
}

TEST(CommandLineTest, AScriptWithItsOwnSaveFileWritesNothingIntoTheUsersDataFolder) {
  auto home = std::filesystem::temp_directory_path() / ("pb-cli-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  std::string script = WriteTemp("own-save.json", R"({"steps": [{"frames": 2}]})");
  // Placed beside the home folder, not in it, because the test later expects that folder to be
  // empty.
  std::string save = (home.parent_path() / ("pb-cli-own-" + std::to_string(::getpid()) + ".db")).string();
  // Both variables point to the empty folder, so data written by way of either one would be
  // noticed.
  const std::string env = "XDG_DATA_HOME=" + home.string() + " HOME=" + home.string() + " ";
  RunResult r = RunPuzzlebox("--headless --script " + script + " --save " + save);
  std::string command = env + "SDL_VIDEODRIVER=dummy " + PB_EXECUTABLE + " --headless --script " + script + " --save " + save;
  // On POSIX std::system returns a wait status instead of a plain exit code; comparing it with 0
  // is still right, as 0 means a normal exit with code 0. The output shown on failure comes from
  // the run before.
  r.exit_code = std::system(command.c_str());
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "something was written under " << home;
  EXPECT_TRUE(std::filesystem::exists(save));
  std::filesystem::remove_all(home);
  std::filesystem::remove(save);
}

TEST(CommandLineTest, ReadTableOfAFolderIsAnError) {
  // A folder exists but has no table to read. The command line itself is well formed, hence exit
  // code 1 and not 2.
  RunResult r = RunPuzzlebox("--read-table " + std::filesystem::temp_directory_path().string());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, testing::HasSubstr("cannot be read"));
}

// `step` is the raw JSON of one step, pasted into a script as it stands, so it may also be
// something that is not an object.
struct BadStep {
  const char* step;
  const char* message;
};

class BadScriptStepTest : public testing::TestWithParam<BadStep> {};

// Checked when the script is read, before the game starts: exit code 2 and the step named.
TEST_P(BadScriptStepTest, IsAnErrorNamingTheStep) {
  // A valid step comes first, so the bad one is number 2, counted from 1; this shows that the
  // error gives the real position.
  std::string script = WriteTemp("bad-step.json", std::string(R"({"steps": [{"frames": 1}, )") + GetParam().step + "]}");
  RunResult r = RunPuzzlebox("--headless --script " + script);
  EXPECT_EQ(r.exit_code, 2) << r.output;
  // The trailing space keeps a number such as 20 from matching.
  EXPECT_THAT(r.output, testing::HasSubstr("step 2 "));
  EXPECT_THAT(r.output, testing::HasSubstr(GetParam().message));
}

// The large frame count is 2^64 - 1, the highest unsigned 64-bit value, so it is a whole number
// but still out of range. "valu" is misspelt on purpose to show that unknown keys are refused
// inside a step's object too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScriptStepTest,
    testing::Values(BadStep{R"({"timeout": 5})", "unknown step \"timeout\""},
                    BadStep{R"({})", "a step is an object with one action"},
                    BadStep{R"(["tap"])", "a step is an object with one action"},
                    BadStep{R"({"tap": "A", "wait": 1})", "a step has one action"},
                    BadStep{R"({"tap": 3})", "tap: expected an object path"},
                    BadStep{R"({"tap": []})", "tap: expected an object path or a list"},
                    BadStep{R"({"wait": 1e300})", "wait: expected seconds"},
                    BadStep{R"({"wait": -1})", "wait: expected seconds"},
                    BadStep{R"({"frames": 18446744073709551615})", "frames: expected a frame count"},
                    BadStep{R"({"frames": 1.5})", "frames: expected a frame count"},
                    BadStep{R"({"wait_scene": "Title", "timeout": "soon"})", "wait_scene: \"timeout\": expected seconds"},
                    BadStep{R"({"expect_scene": "Title", "timeout": 3})", "expect_scene: unknown key \"timeout\""},
                    BadStep{R"({"wait_scene": 7})", "wait_scene: expected a string"},
                    BadStep{R"({"expect_save": {"value": 3}})", "expect_save: \"key\" is missing"},
                    BadStep{R"({"expect_active": {"path": "A", "valu": true}})", "expect_active: unknown key \"valu\""},
                    BadStep{R"({"expect_text": {"path": "A"}})", "expect_text: \"value\" is missing"},
                    BadStep{R"({"expect_text": {"path": ["A"], "value": ""}})", "expect_text: \"path\": expected an object path"},
                    BadStep{R"({"jump": "A"})", "unknown step \"jump\""}),
    [](const auto& info) {
      // The step's JSON spelt out: {"frames": 1.5} -> "Frames1Point5", ["tap"] -> "ListTap".
      std::string words;
      // Punctuation that carries meaning is turned into words, so -1 contributes " minus 1" and
      // the sign is not lost from the name. The last branch builds a std::string, which gives the
      // whole expression that type.
      for (const char* c = info.param.step; *c; ++c) words += *c == '[' ? " list " : *c == '-' ? " minus " : *c == '.' ? " point " : std::string(1, *c);
      return TestName(words);
    });

TEST(CommandLineTest, AScriptsStageClockIsHeldOrRunsAndAnythingElseNamesTheFile) {
  // The script also waits half a second, so exit code 0 shows that a held stage clock does not
  // keep a wait step from finishing.
  std::string held = WriteTemp("held.json", R"({"stage_clock": "held", "steps": [{"frames": 2}, {"wait": 0.5}]})");
  EXPECT_EQ(RunPuzzlebox("--headless --script " + held).exit_code, 0);
  // The list of steps is empty, so the clock value is the only thing the error can be about.
  std::string bad = WriteTemp("stopped.json", R"({"stage_clock": "stopped", "steps": []})");
  RunResult r = RunPuzzlebox("--headless --script " + bad);
  EXPECT_EQ(r.exit_code, 2) << r.output;
  // Starts with the end of the temporary file's name, which shows that the message names the
  // script.
  EXPECT_THAT(r.output, testing::HasSubstr("stopped.json: stage_clock: expected \"held\" or \"runs\""));
}

TEST(CommandLineTest, ReadTablePrintsEveryRowAsJson) {
  // The comment line gives no row, the comma inside the quotes does not split its field, and ¥n
  // becomes a line feed, which JSON prints as \n. The last row has one field and is printed with
  // that length, as rows need not be equally long here.
  std::string table = WriteTemp("table.csv", "# comment\nA,B,C\n\"x, y\",¥n,\"\"q\"\"\nshort\n");
  RunResult r = RunPuzzlebox("--read-table " + table);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "[[\"A\",\"B\",\"C\"],[\"x, y\",\"\\n\",\"q\"],[\"short\"]]\n");
}

TEST(CommandLineTest, AScriptThatPassesExitsZeroAndAFailedExpectationNamesItsStep) {
  std::string good = WriteTemp("good.json", R"({"steps": [{"expect_scene": "Boot"}, {"frames": 2}]})");
  EXPECT_EQ(RunPuzzlebox("--headless --script " + good).exit_code, 0);
  // A run starts in Boot and is still there after one frame, so expecting Title has to fail at the
  // second step.
  std::string bad = WriteTemp("bad.json", R"({"steps": [{"frames": 1}, {"expect_scene": "Title"}]})");
  RunResult r = RunPuzzlebox("--headless --script " + bad);
  // Code 1 is for a script that was read but failed while running; a script refused on reading
  // gives 2.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, testing::HasSubstr("step 2"));
  EXPECT_THAT(r.output, testing::HasSubstr("expected scene \"Title\""));
  // The step is well formed and the object is missing only in the running scene, so this too is a
  // failure at run time.
  std::string missing = WriteTemp("missing.json", R"({"steps": [{"tap": "Canvas/Nothing"}]})");
  r = RunPuzzlebox("--headless --script " + missing);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, testing::HasSubstr("no object \"Canvas/Nothing\""));
}

TEST(CommandLineTest, AScriptStartsFromItsSaveFixtureInAFreshStoreAndTracesSaves) {
  // The fixture mixes an integer, a decimal number and a list. The key "op" is not in it, so
  // finding it missing shows that the store holds nothing from elsewhere.
  std::string script = WriteTemp("fixture.json", R"({"save": {"coin": 120, "bgm": 100.0, "clear_stage": [1, 2]},
    "steps": [{"expect_save": {"key": "coin", "value": 120}}, {"expect_save": {"key": "clear_stage", "value": [1, 2]}},
              {"expect_save": {"key": "op", "missing": true}}]})");
  // With "-" as its target the trace appears in the captured output, where the scene event of
  // frame 0 is looked for.
  RunResult r = RunPuzzlebox("--headless --script " + script + " --trace -");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr(R"({"event":"scene","frame":0,"name":"Boot"})"));
}

TEST(CommandLineTest, ABrokenSceneStopsTheRunWithExitCodeOneAndNamesTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("pb-cli-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "settings.json") << R"({"boot_scene": "Broken"})";
  std::filesystem::create_directories(dir / "text");
  // The real speaker table is copied in so that loading gets past it and the scene is what stops
  // the run.
  std::filesystem::copy_file(std::filesystem::path(PB_SOURCE_DIR) / "content/text/speakers.json", dir / "text/speakers.json",
                             std::filesystem::copy_options::overwrite_existing);
  // The number where a string belongs is the only mistake; the expected message leads to it by
  // file, object, component and field.
  std::ofstream(dir / "scenes" / "Broken.json") << R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": 5}]}]})";
  RunResult r = RunPuzzlebox("--headless --frames 1 --content " + dir.string());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, testing::HasSubstr("scenes/Broken.json: object \"A\": Text.text: expected a string"));
  // The checks above are EXPECT and not ASSERT, so the folder is removed even when one of them
  // fails.
  std::filesystem::remove_all(dir);
}

// A content folder whose settings or speaker table is wrong stops before anything is shown, with
// one line naming the file and the key.
TEST(CommandLineTest, AMisspeltSettingOrABrokenSpeakerTableStopsTheRunAndNamesTheKey) {
  struct Case {
    const char* settings;
    const char* speakers;
    const char* message;
  };
  // "ad_simulaton" and "voise" are misspelt on purpose and must stay so. Each case has one wrong
  // file, so the message can only come from that one.
  for (const Case& c : {Case{R"({"boot_scene": "Boot", "ad_simulaton": {}})", "{}", "settings.json: unknown field \"ad_simulaton\""},
                        Case{R"({"boot_scene": "Boot"})", R"({"story_speakers": [{"name": "A", "folder": "a/", "voise": 1}]})",
                             "text/speakers.json: story_speakers: [0]: unknown field \"voise\""}}) {
    // Both cases use the same path, so the folder is removed at the end of each round to keep one
    // case's files out of the next.
    auto dir = std::filesystem::temp_directory_path() / ("pb-cli-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "text");
    std::ofstream(dir / "settings.json") << c.settings;
    std::ofstream(dir / "text" / "speakers.json") << c.speakers;
    RunResult r = RunPuzzlebox("--headless --frames 1 --content " + dir.string());
    EXPECT_NE(r.exit_code, 0) << c.message;
    EXPECT_THAT(r.output, testing::HasSubstr(c.message));
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace pb
