// build/puzzlebox's screenshots, headless and from the window runner, through the command line as
// tools and people call it. SDL's dummy video and audio drivers stand in for a display and a sound
// card.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/pixel_image.h"

namespace pb {
namespace {

class WindowRunnerTest : public ::testing::Test {
 protected:
  WindowRunnerTest() : folder_(std::filesystem::temp_directory_path() / ("pb-shots-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }
  ~WindowRunnerTest() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Runs the game with `arguments` and its own save file; returns its exit status.
  int Run(const std::string& arguments) {
    const std::string command = std::string("'") + PB_EXECUTABLE + "' --save '" + (folder_ / "save.db").string() + "' " +
                                arguments + " >'" + (folder_ / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the game as `env` (an env(1) prefix) with `arguments` and no save file of the test's;
  // returns its exit status.
  int RunAs(const std::string& env, const std::string& arguments) {
    const std::string command = "env " + env + " '" + PB_EXECUTABLE + "' " + arguments + " >'" +
                                (folder_ / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  PixelImage Read(const std::filesystem::path& file) {
    std::string error;
    auto image = PixelImage::ReadPng(file, error);
    EXPECT_TRUE(image) << error;
    return image ? *image : PixelImage{};
  }

  std::filesystem::path folder_;
};

TEST_F(WindowRunnerTest, AHeadlessScreenshotOfTheDemoIsAFullCanvasPictureNotABlankFrame) {
  const auto shot = folder_ / "demo.png";
  ASSERT_EQ(Run("--headless --scene Demo --frames 30 --screenshot '" + shot.string() + "'"), 0);
  PixelImage image = Read(shot);
  EXPECT_EQ(image.width, 1080);
  EXPECT_EQ(image.height, 1920);
  EXPECT_GT(image.CountColours(), 200u);  // a room, objects and anti-aliased text
}

TEST_F(WindowRunnerTest, TheWindowRunnerPlaysPastTheSplashAndWritesItsLastFrame) {
  const auto shot = folder_ / "window.png";
  ASSERT_EQ(Run("--scene Demo --window 270x480 --seconds 1.5 --screenshot '" + shot.string() + "'"), 0);
  PixelImage image = Read(shot);
  ASSERT_EQ(image.width, 1080);
  EXPECT_GT(image.CountColours(), 200u);  // the splash has a handful of colours
}

TEST_F(WindowRunnerTest, ABenchmarkRunPrintsItsFiguresAndQuitsWhenDone) {
  struct Case {
    const char* frames;
    std::vector<std::string> keys;
  };
  for (const Case& c : {Case{"0", {"first_frame_unix_ms", "load_to_first_frame_ms"}},
                        Case{"5", {"first_frame_unix_ms", "load_to_first_frame_ms", "mean_ms_per_frame", "p99_ms_per_frame"}}}) {
    ASSERT_EQ(Run(std::string("--scene Demo --window 270x480 --frames ") + c.frames), 0);
    std::ifstream in(folder_ / "out.txt");
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
      const size_t equals = line.find('=');
      ASSERT_NE(equals, std::string::npos) << line;
      char* end = nullptr;
      const double value = std::strtod(line.c_str() + equals + 1, &end);
      EXPECT_TRUE(*end == '\0' && value >= 0) << line;
      keys.push_back(line.substr(0, equals));
    }
    EXPECT_EQ(keys, c.keys) << "--frames " << c.frames;
  }
}

// The session starts before the window opens, so that the first pictures are made meanwhile; a
// window that then cannot open must leave the player's folders as a run that never started would.
TEST_F(WindowRunnerTest, AWindowThatCannotOpenLeavesNoFileBehindThatWasNotThereAndKeepsThoseThatWere) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data", home = folder_ / "home";
  fs::create_directories(data);
  fs::create_directories(home);
  const std::string no_video = "SDL_VIDEODRIVER=no-such-driver ";
  const std::string in_data = no_video + "XDG_DATA_HOME='" + data.string() + "' ";
  struct Case {
    const char* about;
    std::string env;
    std::string arguments;
    std::vector<fs::path> gone;
  };
  for (const Case& c : {
           Case{"a fresh data folder", in_data, "", {data / "puzzlebox"}},
           Case{"a data folder under a home without one", "-u XDG_DATA_HOME " + no_video + "HOME='" + home.string() + "'", "",
                {home / ".local"}},
           Case{"a save file in folders of its own", in_data, "--save '" + (folder_ / "deep/er/save.db").string() + "'",
                {folder_ / "deep", data / "puzzlebox"}},
           Case{"a trace asked for", in_data, "--trace '" + (folder_ / "trace.jsonl").string() + "'",
                {folder_ / "trace.jsonl", data / "puzzlebox"}},
       }) {
    EXPECT_EQ(RunAs(c.env, "--window 270x480 --scene Title --frames 0 " + c.arguments), 1) << c.about;
    for (const fs::path& path : c.gone) EXPECT_FALSE(fs::exists(path)) << c.about << ": " << path;
  }

  // A player's save stays, and the log that was not there is not made.
  ASSERT_EQ(RunAs("XDG_DATA_HOME='" + data.string() + "'", "--headless --scene Title --frames 1"), 0);
  ASSERT_TRUE(fs::exists(data / "puzzlebox" / "save.db"));
  fs::remove(data / "puzzlebox" / "analytics.jsonl");
  EXPECT_EQ(RunAs(in_data, "--window 270x480 --scene Title --frames 0"), 1);
  EXPECT_TRUE(fs::exists(data / "puzzlebox" / "save.db"));
  EXPECT_FALSE(fs::exists(data / "puzzlebox" / "analytics.jsonl"));
  std::ifstream out(folder_ / "out.txt");
  const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("cannot open a window"), std::string::npos) << said;
}

}  // namespace
}  // namespace pb
