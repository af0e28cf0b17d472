#include "platform/device/user_data_dir.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace pb {
namespace {

constexpr const char* kFolderName = "puzzlebox";

bool IsUsableFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

std::filesystem::path UserDataDir() {
  std::vector<std::filesystem::path> candidates;
  if (const char* data_home = std::getenv("XDG_DATA_HOME")) {
    const std::filesystem::path base(data_home);
    if (base.is_absolute()) candidates.push_back(base / kFolderName);
  }
  if (const char* home = std::getenv("HOME")) {
    const std::filesystem::path base(home);
    if (base.is_absolute()) candidates.push_back(base / ".local" / "share" / kFolderName);
  }
  for (const auto& folder : candidates) {
    if (IsUsableFolder(folder)) return folder;
  }
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  const std::filesystem::path fallback = temp / kFolderName;
  IsUsableFolder(fallback);
  return fallback;
}

}  // namespace pb
