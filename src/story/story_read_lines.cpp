/*
 * Holds a set of ids as sorted ranges with gaps between them and converts it to and from
 * comma-separated text. Parse refuses input that would break the order and Add merges neighbours
 * to keep it, because the binary searches in Contains and Add depend on it.
 */
#include "story/story_read_lines.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace pb {

namespace {

// Succeeds only if the whole text is one int: "12x", " 12", "+12" and out-of-range values all
// fail.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

StoryReadLines StoryReadLines::Parse(const std::string& text) {
  StoryReadLines read;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // A trailing comma, as in "1-3,", would otherwise just end the loop and be accepted.
    if (comma != std::string_view::npos && rest.empty()) return {};
    int low = 0;
    int high = 0;
    // "-3" and "-5--2" are negative ids; the dash between two ids is the first one after a digit.
    size_t dash = item.find('-', 1);
    if (dash == std::string_view::npos) {
      if (!ParseInt(item, low)) return {};
      high = low;
    } else if (!ParseInt(item.substr(0, dash), low) || !ParseInt(item.substr(dash + 1), high) || high < low) {
      return {};
    }
    // Each range starts beyond the last, with a gap, as ToText writes them.
    if (!read.ranges_.empty() && static_cast<long long>(low) <= static_cast<long long>(read.ranges_.back().second) + 1)
      return {};
    read.ranges_.emplace_back(low, high);
  }
  return read;
}

std::string StoryReadLines::ToText() const {
  std::string text;
  for (const auto& [low, high] : ranges_) {
    if (!text.empty()) text += ',';
    text += std::to_string(low);
    if (high != low) text += "-" + std::to_string(high);
  }
  return text;
}

bool StoryReadLines::Contains(int id) const {
  // Finds the first range starting above `id`; only the range before it can hold `id`. With 1-12
  // and 20-22, id 15 stops at 20-22, and 12 < 15 means absent.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), id, [](int v, const auto& r) { return v < r.first; });
  return it != ranges_.begin() && std::prev(it)->second >= id;
}

bool StoryReadLines::Add(int id) {
  if (Contains(id)) return false;
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), id, [](int v, const auto& r) { return v < r.first; });
  // The checks against max keep the + 1 here and below from overflowing.
  const bool joins_before = it != ranges_.begin() && std::prev(it)->second != std::numeric_limits<int>::max() &&
                            std::prev(it)->second + 1 == id;
  const bool joins_after = it != ranges_.end() && id != std::numeric_limits<int>::max() && it->first == id + 1;
  // `id` fills a gap of one: adding 13 to 1-12 and 14-15 leaves 1-15. The upper end is copied
  // before erase removes its range.
  if (joins_before && joins_after) {
    std::prev(it)->second = it->second;
    ranges_.erase(it);
  } else if (joins_before) {
    std::prev(it)->second = id;
  } else if (joins_after) {
    it->first = id;
  } else {
    // Inserting at `it` keeps the ranges sorted.
    ranges_.insert(it, {id, id});
  }
  return true;
}

}  // namespace pb
