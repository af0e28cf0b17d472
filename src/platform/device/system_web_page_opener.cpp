/*
 * Checks a URL, resolves it to a single argument and runs xdg-open with it. Open takes web
 * addresses as they are and turns the game's page names into file URLs through Resources and
 * FileUrl. It blocks until the child process ends, so its exit status can serve as the answer.
 */
#include "platform/device/system_web_page_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace pb {

bool SystemWebPageOpener::IsOpenable(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;  // no host
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

std::string SystemWebPageOpener::FileUrl(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
  if (ec) absolute = file;
  std::string url = "file://";
  for (char c : absolute.generic_string()) {
    // Unsigned, because isalnum is undefined for negative values and the shifted byte indexes
    // kHex: a space becomes %20, the byte 0xC3 becomes %C3.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
    }
  }
  return url;
}

bool SystemWebPageOpener::Open(const std::string& url) {
  std::string argument;
  if (IsOpenable(url)) {
    argument = url;
  } else if (resources_ && Resources::IsPageName(url)) {
    const std::optional<std::filesystem::path> page = resources_->FindPage(url);
    if (!page) return false;
    argument = FileUrl(*page);
  } else {
    return false;
  }

  // argv needs writable char pointers, so the program name is held in a local string that outlives
  // the spawn call.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), argument.data(), nullptr};

  // The opener must not read the game's input.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = 0;
  const int spawn_error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) return false;

  int status = 0;
  // A signal can interrupt the wait, which is then repeated; waiting also reaps the child, so no
  // zombie is left.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child ended by a signal counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pb
