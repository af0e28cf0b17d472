#pragma once
// Pieces shared by the readers of comma-separated text tables (stage texts, story scripts): their
// line rules, the quoted-run search and the comma split. Each reader applies them in its own order.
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
// Shortest runs `delimiter` + at least one byte + `delimiter`, left to right, not overlapping.
std::vector<std::string> FindDelimitedRuns(std::string_view line, std::string_view delimiter);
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
