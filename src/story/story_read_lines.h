#pragma once
// StoryReadLines: the ids of an episode's lines that the player has been shown, kept compact as
// ascending ranges ("1-12,15,20-22") under the save key of its character and episode.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pb {

class StoryReadLines {
 public:
  // Reads the text form. Anything damaged in it (a range that does not parse, a range running
  // backwards, ranges out of order) yields no ids at all: lines count as unread, never as read by
  // mistake.
  static StoryReadLines Parse(const std::string& text);
  std::string ToText() const;

  bool Contains(int id) const;
  // Adds `id`; false when it was there already.
  bool Add(int id);
  bool empty() const { return ranges_.empty(); }

 private:
  std::vector<std::pair<int, int>> ranges_;  // ascending, disjoint, not touching
};

}  // namespace pb
