#include "platform/engine/table_text.h"

#include <cstddef>

namespace pb {

std::vector<std::string_view> SplitTableLines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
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

std::vector<std::string> FindDelimitedRuns(std::string_view line, std::string_view delimiter) {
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

std::vector<std::string> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t hit = text.find(separator, start);
    if (hit == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, hit - start));
    start = hit + separator.size();
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::vector<std::string> SplitAtCommas(std::string_view line) { return SplitAt(line, ","); }

}  // namespace pb
