#pragma once
// Pieces shared by the readers of comma-separated text tables (stage texts, story scripts): their
// line rules, the quoted-run search and the comma split. Each reader applies them in its own order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

inline constexpr std::string_view kYenLineBreak = "\xC2\xA5n";  // "¥n": a line break inside a text

// Lines end at LF, CR or CR LF; a terminator at the very end adds no empty line. A leading UTF-8
// byte order mark is dropped.
std::vector<std::string_view> SplitTableLines(std::string_view text);
// Every occurrence of `from`, left to right, without rescanning replaced text.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// A stretch [begin, end) of a line that belongs to the delimited run numbered `run`.
struct RunStretch {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t run = 0;
};

struct RunStretches {
  std::vector<RunStretch> runs;   // each run's own place, in run order
  std::vector<RunStretch> taken;  // what the runs took, in line order
};

// The readers' protection of quoted text, in time linear in the line.
//
// The runs are found first, left to right and not overlapping: `delimiter`, one or more bytes, and
// the next `delimiter` that starts at least one byte after the first one ends. Then run 0, run 1,
// ... in turn take every occurrence of their text in the line that is still whole, leftmost first
// and not overlapping, as if each run in turn replaced its text throughout the line by a
// placeholder. So a run can take text far from its own place, an earlier run can take (part of) a
// later run's own place, and a run whose text an earlier run already took finds nothing. Text
// that an earlier run took is never part of a later run's occurrence: a placeholder's own letters
// cannot be matched.
RunStretches FindRunStretches(std::string_view line, std::string_view delimiter);

// The run whose text a field gets back when it is the placeholder of `run` followed by `digits`
// and nothing else: "matches1" then "0" reads as the placeholder of run 10. Nothing when the
// number so formed is not one of the `run_count` runs' (or has a leading zero).
std::optional<std::size_t> JoinedPlaceholderRun(std::size_t run, std::string_view digits, std::size_t run_count);

std::string WithoutQuotes(std::string_view text);
// Splits at every occurrence of `separator`; nothing is trimmed and empty parts stay.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separator);
// Splits at every comma; nothing is trimmed and empty fields stay.
std::vector<std::string> SplitAtCommas(std::string_view line);

// Every line that is not a comment ('#' as its first byte) turned into a row by `read_row`.
template <class ReadRow>
std::vector<std::vector<std::string>> ReadTableRows(std::string_view text, ReadRow read_row) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string_view line : SplitTableLines(text)) {
    if (!line.empty() && line.front() == '#') continue;
    rows.push_back(read_row(line));
  }
  return rows;
}

}  // namespace pb
