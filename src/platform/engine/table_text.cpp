#include "platform/engine/table_text.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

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

RunStretches FindRunStretches(std::string_view line, std::string_view delimiter) {
  // Every place where the delimiter starts (overlapping ones included), and for each the stretch an
  // occurrence starting there would have to cover: a run's text closes at the first delimiter at
  // least one byte past its opening one, so an occurrence starting at a given place can only end
  // at that place's closing delimiter. Each byte lies in a bounded number of these stretches, so
  // comparing and hashing all of them costs time linear in the line.
  std::vector<std::size_t> opens;
  for (std::size_t at = line.find(delimiter); at != std::string_view::npos; at = line.find(delimiter, at + 1)) {
    opens.push_back(at);
  }
  constexpr std::size_t kNone = std::string_view::npos;
  std::vector<std::size_t> ends(opens.size(), kNone);
  for (std::size_t open = 0, close = 0; open < opens.size(); ++open) {
    const std::size_t earliest = opens[open] + delimiter.size() + 1;
    while (close < opens.size() && opens[close] < earliest) ++close;
    if (close == opens.size()) break;
    ends[open] = opens[close] + delimiter.size();
  }
  const auto text_at = [&](std::size_t open) { return line.substr(opens[open], ends[open] - opens[open]); };

  // The runs, as found on the untouched line: each starts at the first delimiter past the last.
  std::vector<std::size_t> run_opens;
  for (std::size_t open = 0; open < opens.size() && ends[open] != kNone;) {
    run_opens.push_back(open);
    const std::size_t run_end = ends[open];
    while (open < opens.size() && opens[open] < run_end) ++open;
  }

  // Runs with the same text share one list of the places where that text stands.
  std::unordered_map<std::string_view, std::size_t> text_ids;
  std::vector<std::size_t> run_text_ids;
  run_text_ids.reserve(run_opens.size());
  for (const std::size_t open : run_opens) {
    run_text_ids.push_back(text_ids.emplace(text_at(open), text_ids.size()).first->second);
  }
  std::vector<std::vector<std::size_t>> places(text_ids.size());
  for (std::size_t open = 0; open < opens.size(); ++open) {
    if (ends[open] == kNone) break;
    const auto found = text_ids.find(text_at(open));
    if (found != text_ids.end()) places[found->second].push_back(open);
  }

  // Each text is taken by the first run that has it; a later run with the same text would find
  // only places already taken or overlapping what it took itself, so it finds none. A place is
  // looked at once, for the one text that stands there.
  std::vector<bool> is_taken(line.size(), false);
  std::vector<bool> is_text_done(text_ids.size(), false);
  RunStretches result;
  result.runs.reserve(run_opens.size());
  for (std::size_t run = 0; run < run_opens.size(); ++run) {
    result.runs.push_back({opens[run_opens[run]], ends[run_opens[run]], run});
  }
  std::vector<RunStretch>& stretches = result.taken;
  for (std::size_t run = 0; run < run_opens.size(); ++run) {
    const std::size_t id = run_text_ids[run];
    if (is_text_done[id]) continue;
    is_text_done[id] = true;
    std::size_t free_from = 0;
    for (const std::size_t open : places[id]) {
      const std::size_t begin = opens[open];
      const std::size_t end = ends[open];
      if (begin < free_from) continue;
      bool is_whole = true;
      for (std::size_t at = begin; at < end && is_whole; ++at) is_whole = !is_taken[at];
      if (!is_whole) continue;
      for (std::size_t at = begin; at < end; ++at) is_taken[at] = true;
      stretches.push_back({begin, end, run});
      free_from = end;
    }
  }
  std::sort(stretches.begin(), stretches.end(),
            [](const RunStretch& a, const RunStretch& b) { return a.begin < b.begin; });
  return result;
}

std::optional<std::size_t> JoinedPlaceholderRun(std::size_t run, std::string_view digits, std::size_t run_count) {
  if (digits.empty()) return run < run_count ? std::optional<std::size_t>(run) : std::nullopt;
  if (run == 0) return std::nullopt;
  const std::string number = std::to_string(run) + std::string(digits);
  if (number.size() > std::to_string(run_count).size()) return std::nullopt;
  const std::size_t joined = std::stoull(number);
  return joined < run_count ? std::optional<std::size_t>(joined) : std::nullopt;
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
