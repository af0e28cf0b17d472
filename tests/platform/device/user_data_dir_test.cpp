/*
 * Checks the order in which UserDataDir chooses its folder: XDG_DATA_HOME, then .local/share under
 * HOME, then the system's temp folder. The variables point into a scratch folder, so the first two
 * choices stay away from the real user's data.
 */
#include "platform/device/user_data_dir.h"

#include <gtest/gtest.h>

#include "platform/device/scoped_environment_variable.h"
#include "platform/save/scratch_folder.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnvironmentVariable;
using test_support::ScratchFolder;
using test_support::WriteBytes;

class UserDataDirTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
};

TEST_F(UserDataDirTest, IsUnderXdgDataHomeAndIsCreated) {
  ScopedEnvironmentVariable data_home("XDG_DATA_HOME", (folder_.Path() / "data").string());
  const fs::path dir = UserDataDir();
  EXPECT_EQ(dir, folder_.Path() / "data" / "puzzlebox");
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(UserDataDirTest, FallsBackToHomeWhenXdgDataHomeIsUnsetOrRelative) {
  ScopedEnvironmentVariable home("HOME", folder_.Path().string());
  for (std::optional<std::string> value :
       {std::optional<std::string>(), std::optional<std::string>("relative/data")}) {
    ScopedEnvironmentVariable data_home("XDG_DATA_HOME", value);
    EXPECT_EQ(UserDataDir(), folder_.Path() / ".local" / "share" / "puzzlebox");
  }
  // A relative value has to be ignored, not resolved against the working directory, where it would
  // leave a folder behind.
  EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(UserDataDirTest, FallsBackToTheTempFolderWhenNothingCanBeCreated) {
  // A regular file stands where a parent folder is needed, so creating anything below it fails
  // whatever rights the user has.
  WriteBytes(folder_.Path() / "file", "x");
  ScopedEnvironmentVariable data_home("XDG_DATA_HOME", (folder_.Path() / "file" / "a").string());
  ScopedEnvironmentVariable home("HOME", (folder_.Path() / "file" / "b").string());
  const fs::path expected = fs::temp_directory_path() / "puzzlebox";
  // The temp folder is shared with the rest of the machine, so the result is removed afterwards
  // only if it was not there before; fs::remove also leaves a folder that is not empty.
  const bool was_there = fs::exists(expected);
  const fs::path dir = UserDataDir();
  EXPECT_EQ(dir, expected);
  EXPECT_TRUE(fs::is_directory(dir));
  std::error_code error;
  if (!was_there) fs::remove(expected, error);
}

}  // namespace
}  // namespace pb
