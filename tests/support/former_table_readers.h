#pragma once
// The table and story readers as they were before they became linear: every quoted run, in turn,
// replaced throughout the line by rescanning it. Kept only as the reference that the linear
// readers are compared with (tests and the differential fuzz harness); the game never uses it.
#include <string>
#include <string_view>
#include <vector>

namespace pb::former {

using Rows = std::vector<std::vector<std::string>>;

Rows ReadStageTextRows(std::string_view text);
Rows ReadStoryRows(std::string_view text);

// Whether the former reader's result for this line may hang on the text of its own placeholders:
// the line (line-break markers turned into line feeds, every quote dropped) holds "mat" or
// "matches" followed by a digit. Only on such lines may the linear readers differ from the former
// ones, and only such lines make the former stage reader grow without bound.
bool StageLineNamesPlaceholders(std::string_view line);
bool StoryLineNamesPlaceholders(std::string_view line);

}  // namespace pb::former
