// The build's layer check (tools/check_layers.py) on a small source tree planted in a temporary
// folder, against the layers' table the build itself declares (build/layers.json).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace pb {
namespace {

namespace fs = std::filesystem;

struct Planted {
  const char* file;     // under src/
  const char* include;  // the one include it holds, on its third line
};

struct CheckResult {
  // Stays -1 when the script could not be started or did not exit normally, which no real exit
  // code can equal.
  int status = -1;
  std::string output;
};

// Gives each test an empty source tree, files to plant in it and a run of the real script over it.
// The folder name holds the process id and the test's name, so tests running in parallel do not
// share a tree.
class LayerCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pb_layers_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "src");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Plant(const Planted& planted) {
    const fs::path file = root_ / "src" / planted.file;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "// planted\n#include <vector>\n#include \"" << planted.include << "\"\n";
  }

  CheckResult Check() {
    // popen reads standard output only, so the error stream is joined to it; otherwise messages
    // written there would be lost to the tests.
    const std::string command = std::string(PB_PYTHON3) + " " + PB_SOURCE_DIR + "/tools/check_layers.py " +
                                (root_ / "src").string() + " " + PB_BINARY_DIR + "/layers.json 2>&1";
    CheckResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    // The output is read to its end before pclose, so the script cannot block on a full pipe.
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, from which the exit code must be unpacked.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  fs::path root_;
};

// Includes down the layers' order, within a layer, and of libraries from outside.
const Planted kAllowed[] = {
    {"stage/a.cpp", "services/sound_manager.h"},
    {"stage_objects/a.cpp", "platform/base/geometry.h"},  // through stage, services and the platform
    {"menus/a.cpp", "stage/stage_controller.h"},          // through stage_objects
    {"platform/engine/a.cpp", "platform/render/renderer.h"},
    {"platform/engine/b.cpp", "platform/audio/audio_system.h"},
    {"platform/render/a.cpp", "platform/base/resources.h"},
    {"services/a.cpp", "services/b.h"},
    {"services/c.cpp", "nlohmann/json.hpp"},
};

// All the allowed files share one tree, so a single false fault among them makes the status
// non-zero, and the printed output names it.
TEST_F(LayerCheck, IncludesDownTheOrderWithinALayerAndOfOtherLibrariesPass) {
  for (const Planted& planted : kAllowed) Plant(planted);
  const CheckResult result = Check();
  EXPECT_EQ(result.status, 0) << result.output;
}

struct Upward {
  Planted planted;
  const char* layer;  // the layer the fault names
};

const Upward kUpward[] = {
    {{"services/a.cpp", "stage/stage_controller.h"}, "stage"},
    {{"story/a.h", "stage/stage_controller.h"}, "stage"},  // a sibling is no layer below
    {{"stage/a.cpp", "stage_objects/inventory.h"}, "stage_objects"},
    {{"platform/render/a.cpp", "platform/engine/game_object.h"}, "platform/engine"},
    {{"platform/audio/a.cpp", "platform/engine/engine.h"}, "platform/engine"},
    {{"platform/base/a.h", "platform/render/renderer.h"}, "platform/render"},
    {{"platform/engine/a.cpp", "services/sound_manager.h"}, "services"},
};

TEST_F(LayerCheck, EachIncludeOfAHigherOrSiblingLayerFailsNamingTheFileTheLineAndTheLayer) {
  for (const Upward& upward : kUpward) {
    SCOPED_TRACE(upward.planted.file);
    // Each row is judged alone: a fault left over from the row before would keep the status at 1
    // even if this one were missed.
    fs::remove_all(root_ / "src");
    Plant(upward.planted);
    const CheckResult result = Check();
    EXPECT_EQ(result.status, 1) << result.output;
    // For the first row this looks for: src/services/a.cpp:3: includes "stage/stage_controller.h"
    // of layer stage.
    EXPECT_NE(result.output.find(std::string("src/") + upward.planted.file + ":3: includes \"" +
                                 upward.planted.include + "\" of layer " + upward.layer),
              std::string::npos)
        << result.output;
  }
}

TEST_F(LayerCheck, EveryFaultOfATreeIsReportedNotOnlyTheFirst) {
  Plant({"services/a.cpp", "stage/x.h"});
  Plant({"services/b.cpp", "menus/y.h"});
  // This include goes down the order, so the file must stay out of the report although its
  // neighbours are at fault.
  Plant({"services/c.cpp", "platform/engine/z.h"});
  const CheckResult result = Check();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("src/services/a.cpp:3:"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("src/services/b.cpp:3:"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("src/services/c.cpp"), std::string::npos) << result.output;
}

TEST_F(LayerCheck, AFileInAFolderThatIsNoLayerFails) {
  // The include would be fine from a known layer above services; the fault is the folder itself,
  // so the message carries no line number.
  Plant({"gadgets/a.cpp", "services/sound_manager.h"});
  const CheckResult result = Check();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("src/gadgets/a.cpp: lies in no layer"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace pb
