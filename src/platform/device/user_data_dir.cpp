/*
 * Picks the folder for the player's files by trying candidates in order, creating each as needed,
 * and takes the first that ends up as a real folder.
 */
#include "platform/device/user_data_dir.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace pb {
namespace {

constexpr const char* kFolderName = "puzzlebox";

bool IsUsableFolder(const std::filesystem::path& folder, std::filesystem::path* made) {
  std::error_code error;
  std::filesystem::path outermost_missing;
  // Walks up before anything is created, since afterwards the missing folders could not be told
  // apart. If /home/u/.local exists but share does not, this ends with /home/u/.local/share.
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
    outermost_missing = p;
    // The root is its own parent, so the walk would otherwise never end.
    if (p == p.parent_path()) break;
  }
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) return false;
  if (made && !outermost_missing.empty()) *made = outermost_missing;
  return true;
}

}  // namespace

std::filesystem::path UserDataDir(std::filesystem::path* made) {
  std::vector<std::filesystem::path> candidates;
  if (const char* data_home = std::getenv("XDG_DATA_HOME")) {
    const std::filesystem::path base(data_home);
    // A relative path would depend on the working directory.
    if (base.is_absolute()) candidates.push_back(base / kFolderName);
  }
  if (const char* home = std::getenv("HOME")) {
    const std::filesystem::path base(home);
    if (base.is_absolute()) candidates.push_back(base / ".local" / "share" / kFolderName);
  }
  for (const auto& folder : candidates) {
    if (IsUsableFolder(folder, made)) return folder;
  }
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  const std::filesystem::path fallback = temp / kFolderName;
  IsUsableFolder(fallback, made);
  return fallback;
}

}  // namespace pb
