// The real program, killed with SIGKILL at random moments of the full playthrough: after every
// kill, the save file opens without a notice and holds every save the run had acknowledged (the
// trace shows a save only once it is written). PB_KILL_TRIALS sets the number of trials (50).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/save/scratch_folder.h"
#include "platform/save/sqlite_save_store.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

struct Trial {
  std::map<std::string, nlohmann::json> acknowledged;  // the last value traced for each key
  bool was_killed = false;
};

// Runs the full playthrough on `save` and kills it after `delay` (unless it ends first).
Trial RunAndKill(const fs::path& save, std::chrono::microseconds delay) {
  Trial trial;
  int out[2];
  if (pipe(out) != 0) return trial;
  const std::string script = std::string(PB_SOURCE_DIR) + "/content/walkthroughs/full_playthrough.json";
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    // A killed run cannot remove its temporary folder: keep those beside the save, which the
    // trial's scratch folder removes.
    setenv("TMPDIR", save.parent_path().c_str(), 1);
    execl(PB_EXECUTABLE, PB_EXECUTABLE, "--headless", "--script", script.c_str(), "--save", save.c_str(), "--trace",
          "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + delay;
  bool is_open = true;
  while (is_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 && !trial.was_killed) {
      trial.was_killed = kill(child, SIGKILL) == 0;
    }
    pollfd p{out[0], POLLIN, 0};
    poll(&p, 1, trial.was_killed ? 1000 : static_cast<int>(std::max<int64_t>(left.count(), 1)));
    if (p.revents & (POLLIN | POLLHUP)) {
      char buffer[4096];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) is_open = false;
      else text.append(buffer, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  trial.was_killed = WIFSIGNALED(status);
  // Lines the program wrote before it died were written after their save: they count.
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    auto line = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
    if (line.is_object() && line.value("event", "") == "save") trial.acknowledged[line["key"]] = line["value"];
  }
  return trial;
}

TEST(KillTest, EveryAcknowledgedSaveSurvivesASigkillAtAnyMomentOfTheFullPlaythrough) {
  const char* setting = std::getenv("PB_KILL_TRIALS");
  const int trials = setting ? std::atoi(setting) : 50;
  std::mt19937 random(20261224);
  // One whole run first: kills are spread over its length on this machine.
  int full_us = 0;
  {
    test_support::ScratchFolder folder;
    const auto start = std::chrono::steady_clock::now();
    Trial whole = RunAndKill(folder.Path() / "save.db", std::chrono::seconds(120));
    full_us = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    ASSERT_FALSE(whole.was_killed) << "the full playthrough takes more than two minutes";
    ASSERT_FALSE(whole.acknowledged.empty()) << "the full playthrough saves nothing";
  }
  int kills = 0, acknowledged = 0, losses = 0;
  for (int i = 0; i < trials; ++i) {
    test_support::ScratchFolder folder;
    const fs::path save = folder.Path() / "save.db";
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, full_us)(random));
    Trial trial = RunAndKill(save, delay);
    kills += trial.was_killed;
    acknowledged += static_cast<int>(trial.acknowledged.size());

    auto reopened = SqliteSaveStore::Open(save, LocalDateTime{2026, 1, 1, 0, 0, 0});
    EXPECT_EQ(reopened.notice, "") << "trial " << i << " after " << delay.count() << " us";
    // The save under way at the kill may have landed although it was not acknowledged yet.
    int differing = 0;
    for (const auto& [key, value] : trial.acknowledged) {
      auto stored = reopened.store->Load(key);
      if (!stored) {
        ++losses;
        ADD_FAILURE() << "trial " << i << ": acknowledged save \"" << key << "\" is gone";
        continue;
      }
      const nlohmann::json have = std::visit([](const auto& v) { return nlohmann::json(v); }, *stored);
      if (have != value) ++differing;
    }
    EXPECT_LE(differing, trial.was_killed ? 1 : 0) << "trial " << i << ": acknowledged saves were overwritten";
    losses += std::max(0, differing - (trial.was_killed ? 1 : 0));
  }
  std::printf("kill test: %d trials, %d killed mid-run, %d acknowledged keys checked, %d lost\n", trials, kills,
              acknowledged, losses);
  EXPECT_EQ(losses, 0);
}

}  // namespace
}  // namespace pb
