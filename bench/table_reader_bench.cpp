// puzzlebox_table_reader_bench: CPU time of the stage-table and story readers on one long line,
// against the former rescanning readers kept for the tests (tests/support/former_table_readers.*).
//
//   puzzlebox_table_reader_bench [--former-up-to BYTES] [SIZE ...]
//
// SIZE is a line length in bytes (default: 10000 100000 133000 1000000). Each line is of one of
// five shapes, cut to the size: plain fields; quoted fields holding commas; quoted fields holding
// doubled quotes; nothing but quotes; short quoted runs joined by single and doubled quotes, so
// that runs recur and take each other's places. Prints one row per reader, shape and size with the CPU milliseconds of one read
// (the best of a few); the former readers only run on lines up to --former-up-to bytes (default
// 140000: at 1 MB one read of theirs takes minutes).
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "stage/stage_text_reader.h"
#include "story/story_script_reader.h"
#include "support/former_table_readers.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Shape {
  const char* name;
  std::string (*field)(int n);
};

const Shape kShapes[] = {
    {"plain", [](int n) { return "text " + std::to_string(n) + ","; }},
    {"quoted", [](int n) { return "\"text, " + std::to_string(n) + "\","; }},
    {"doubled", [](int n) { return "\"say \"\"w" + std::to_string(n) + "\"\" now\","; }},
    {"quotes", [](int) { return std::string("\""); }},
    {"chained", [](int n) { return "\"" + std::to_string(n % 7) + "\"\"" + std::to_string(n % 5); }},
};

std::string Line(const Shape& shape, std::size_t size) {
  std::string line;
  for (int n = 0; line.size() < size; ++n) line += shape.field(n);
  line.resize(size);
  return line;
}

double CpuMs(const std::function<Rows()>& read) {
  double best = 1e300;
  std::size_t rows = 0;
  const std::clock_t budget = std::clock() + CLOCKS_PER_SEC;  // repeat short reads for a second
  for (int round = 0; round < 5; ++round) {
    const std::clock_t start = std::clock();
    rows += read().size();
    best = std::min(best, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    if (std::clock() > budget) break;
  }
  return rows > 0 ? best : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t former_limit = 140000;
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--former-up-to") == 0 && i + 1 < argc) {
      former_limit = std::strtoull(argv[++i], nullptr, 10);
    } else {
      sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000, 133000, 1000000};

  std::printf("%-8s %-8s %10s %14s %14s\n", "reader", "shape", "bytes", "linear_cpu_ms", "former_cpu_ms");
  for (const Shape& shape : kShapes) {
    for (const std::size_t size : sizes) {
      const std::string line = Line(shape, size);
      const bool runs_former = size <= former_limit;
      const auto row = [&](const char* reader, Rows (*linear)(std::string_view), Rows (*former)(std::string_view)) {
        const double linear_ms = CpuMs([&] { return linear(line); });
        if (runs_former) {
          const double former_ms = CpuMs([&] { return former(line); });
          std::printf("%-8s %-8s %10zu %14.2f %14.2f\n", reader, shape.name, size, linear_ms, former_ms);
        } else {
          std::printf("%-8s %-8s %10zu %14.2f %14s\n", reader, shape.name, size, linear_ms, "-");
        }
        std::fflush(stdout);
      };
      row("stage", pb::ReadStageTextRows, pb::former::ReadStageTextRows);
      row("story", pb::ReadStoryRows, pb::former::ReadStoryRows);
    }
  }
  return 0;
}
