#pragma once
// The command line of build/puzzlebox. Tests, tools and walkthroughs use these flags: keep them stable.
#include <optional>
#include <string>
#include <vector>

namespace pb {

struct AppOptions {
  bool is_headless = false;
  std::optional<std::string> scene;
  std::optional<std::string> content_dir;
  std::optional<std::string> save_file;
  std::optional<uint64_t> seed;
  std::optional<std::string> date;  // YYYY-MM-DDTHH:MM:SS, checked
  std::optional<std::string> lang;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::optional<std::string> script;
  std::optional<std::string> trace;  // "-" is standard output
  std::optional<std::string> ads;
  std::optional<std::string> screenshot;
  std::optional<std::pair<int, int>> window;
  std::optional<std::string> read_table;
  std::optional<std::string> read_story;
  std::optional<std::string> solve;   // a scene name, or "all" for the 24 stages
  std::optional<std::string> graph;   // with --solve: the puzzle as a graph (.svg or .dot)
  std::optional<std::string> report;  // with --solve: the report as JSON ("-": standard output)
  std::optional<size_t> state_limit;  // with --solve: states explored per stage before "not finished"
  std::optional<long> monkey;  // random taps, headless
  bool is_check = false;
  bool is_help = false;
};

struct ParseOutcome {
  AppOptions options;
  std::string error;  // one line; empty when the command line is good
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);
// Whether `mode` is one of the ad network modes that --ads and a script's "ads" accept.
bool IsAdMode(const std::string& mode);
std::string UsageText();

}  // namespace pb
