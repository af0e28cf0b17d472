#include "stage/stage_text_reader.h"

#include <cstddef>

namespace pb {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kYenLineBreak = "\xC2\xA5n";  // "¥n"

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != '\n' && c != '\r') {
      ++pos;
      continue;
    }
    lines.push_back(text.substr(start, pos - start));
    pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    start = pos;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Every occurrence of `from`, scanning left to right without rescanning replaced text.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Shortest runs `delimiter` + at least one byte + `delimiter`, left to right, non-overlapping.
std::vector<std::string> FindRuns(std::string_view line, std::string_view delimiter) {
  std::vector<std::string> runs;
  std::size_t pos = line.find(delimiter);
  while (pos != std::string_view::npos) {
    const std::size_t close = line.find(delimiter, pos + delimiter.size() + 1);
    // A later opening could only look for a closing further right, so nothing else matches.
    if (close == std::string_view::npos) break;
    const std::size_t end = close + delimiter.size();
    runs.emplace_back(line.substr(pos, end - pos));
    pos = line.find(delimiter, end);
  }
  return runs;
}

std::string WithoutQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '"') out.push_back(c);
  }
  return out;
}

std::vector<std::string> SplitAtCommas(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) break;
    fields.emplace_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.emplace_back(line.substr(start));
  return fields;
}

std::vector<std::string> ReadRow(std::string_view raw_line) {
  std::string line = ReplaceAll(raw_line, kYenLineBreak, "\n");

  const std::vector<std::string> doubled = FindRuns(line, "\"\"");
  for (std::size_t i = 0; i < doubled.size(); ++i) {
    line = ReplaceAll(line, doubled[i], "mat" + std::to_string(i) + "ches");
  }
  const std::vector<std::string> quoted = FindRuns(line, "\"");
  for (std::size_t j = 0; j < quoted.size(); ++j) {
    line = ReplaceAll(line, quoted[j], "matches" + std::to_string(j));
  }

  std::vector<std::string> fields = SplitAtCommas(line);
  for (std::string& field : fields) {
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

}  // namespace

std::vector<std::vector<std::string>> ReadStageTextRows(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::vector<std::string>> rows;
  for (const std::string_view line : SplitLines(text)) {
    if (!line.empty() && line.front() == '#') continue;
    rows.push_back(ReadRow(line));
  }
  return rows;
}

}  // namespace pb
