/*
 * Splits table lines into fields where quoted text may hold commas. Each reader swaps the quoted
 * runs for placeholder words without commas, splits the line, then puts the runs back without
 * their quotes. ReadRows applies one of the two row readers to the lines of a text, and the two
 * predicates at the end tell whether a line already holds something that looks like a placeholder.
 */
#include "support/former_table_readers.h"

#include <cctype>
#include <cstddef>

#include "platform/engine/table_text.h"

namespace pb::former {
namespace {

// The yen sign in UTF-8, then the letter n; the hex escape ends there because n is no hex digit.
constexpr std::string_view kYenLineBreak = "\xC2\xA5n";

// Runs keep their delimiters. The closing one is sought a character past the opening one, so a run
// is never empty inside, and an unclosed run is dropped.
std::vector<std::string> FindDelimitedRuns(std::string_view line, std::string_view delimiter) {
  std::vector<std::string> runs;
  std::size_t pos = line.find(delimiter);
  while (pos != std::string_view::npos) {
    const std::size_t close = line.find(delimiter, pos + delimiter.size() + 1);
    if (close == std::string_view::npos) break;
    const std::size_t end = close + delimiter.size();
    runs.emplace_back(line.substr(pos, end - pos));
    pos = line.find(delimiter, end);
  }
  return runs;
}

template <class ReadRow>
Rows ReadRows(std::string_view text, ReadRow read_row) {
  Rows rows;
  for (const std::string_view line : SplitTableLines(text)) {
    // An empty line is not skipped: it still makes a row.
    if (!line.empty() && line.front() == '#') continue;
    rows.push_back(read_row(line));
  }
  return rows;
}

std::vector<std::string> ReadStageRow(std::string_view raw_line) {
  std::string line = ReplaceAll(raw_line, kYenLineBreak, "\n");

  // Doubled quotes go first, or the search for single ones would pair them up wrongly. The line "a
  // ""b,c"" d" becomes "a mat0ches d" with its outer quotes, and then just matches0.
  const std::vector<std::string> doubled = FindDelimitedRuns(line, "\"\"");
  for (std::size_t i = 0; i < doubled.size(); ++i) {
    line = ReplaceAll(line, doubled[i], "mat" + std::to_string(i) + "ches");
  }
  const std::vector<std::string> quoted = FindDelimitedRuns(line, "\"");
  for (std::size_t j = 0; j < quoted.size(); ++j) {
    line = ReplaceAll(line, quoted[j], "matches" + std::to_string(j));
  }

  std::vector<std::string> fields = SplitAtCommas(line);
  for (std::string& field : fields) {
    // Undone in reverse order: matches0 first becomes a mat0ches d, and only then can the loop
    // below turn that into a b,c d.
    if (field.find("matches") != std::string::npos) {
      for (std::size_t j = 0; j < quoted.size(); ++j) {
        if (field == "matches" + std::to_string(j)) field = WithoutQuotes(quoted[j]);
      }
    }
    for (std::size_t i = 0; i < doubled.size(); ++i) {
      const std::string placeholder = "mat" + std::to_string(i) + "ches";
      if (field.find(placeholder) != std::string::npos) {
        field = ReplaceAll(field, placeholder, WithoutQuotes(doubled[i]));
      }
    }
  }
  return fields;
}

std::vector<std::string> ReadStoryRow(std::string_view raw_line) {
  std::string line = ReplaceAll(ReplaceAll(raw_line, "/n", "\n"), kYenLineBreak, "\n");
  const std::vector<std::string> runs = FindDelimitedRuns(line, "\"");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    line = ReplaceAll(line, runs[i], "matches" + std::to_string(i));
  }
  std::vector<std::string> fields = SplitAtCommas(line);
  for (std::string& field : fields) {
    if (field.rfind("matches", 0) != 0) continue;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (field == "matches" + std::to_string(i)) {
        field = WithoutQuotes(runs[i]);
        // Stops here so that restored text which itself reads like a later placeholder is not
        // swapped again.
        break;
      }
    }
  }
  return fields;
}

bool HoldsWordThenDigit(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const std::size_t next = at + word.size();
    if (next < text.size() && std::isdigit(static_cast<unsigned char>(text[next]))) return true;
  }
  return false;
}

}  // namespace

Rows ReadStageTextRows(std::string_view text) { return ReadRows(text, ReadStageRow); }
Rows ReadStoryRows(std::string_view text) { return ReadRows(text, ReadStoryRow); }

bool StageLineNamesPlaceholders(std::string_view line) {
  const std::string plain = WithoutQuotes(ReplaceAll(line, kYenLineBreak, "\n"));
  // Both words are needed: in "matches0" the letters "mat" are followed by a "c", not a digit.
  return HoldsWordThenDigit(plain, "mat") || HoldsWordThenDigit(plain, "matches");
}

bool StoryLineNamesPlaceholders(std::string_view line) {
  const std::string plain = ReplaceAll(ReplaceAll(line, "/n", "\n"), kYenLineBreak, "\n");
  return HoldsWordThenDigit(plain, "matches");
}

}  // namespace pb::former
