/*
 * Turns script text into StoryData. ReadStoryRows splits the text into rows of string fields, and
 * StoryDataFromRows then converts these one by one, giving either the complete script or the first
 * StoryRowError. Numbers are checked during conversion, so a caller holding a StoryData knows that
 * its ids, and the target of a "selection" or "jump", are decimal. StoryScriptPath stands apart
 * and only builds the resource path.
 */
#include "story/story_script_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/engine/table_text.h"

namespace pb {
namespace {

// A field that is a quoted stretch alone (or, as ever, a stretch followed by digits that make up
// another run's placeholder) comes back as its run's text without quotes; a stretch that is only
// part of a field shows as "matches" and its run's number.
std::vector<std::string> ReadRow(std::string_view raw_line) {
  // Line breaks are substituted before the quotes are located, so that every stretch offset below
  // refers to this final string.
  const std::string line = ReplaceAll(ReplaceAll(raw_line, "/n", "\n"), kYenLineBreak, "\n");
  const RunStretches quoted = FindRunStretches(line, "\"");
  // Starting with one empty field means an empty line gives one field, and "a," gives "a" and "".
  std::vector<std::string> fields(1);
  std::size_t field_begin = 0;
  std::size_t next = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    // `pos` jumps over a quoted stretch in either branch below, so commas inside quotes don't
    // split fields.
    if (next < quoted.taken.size() && quoted.taken[next].begin == pos) {
      const RunStretch& stretch = quoted.taken[next++];
      std::size_t digits_end = stretch.end;
      while (digits_end < line.size() && std::isdigit(static_cast<unsigned char>(line[digits_end]))) ++digits_end;
      // The stretch and its trailing digits must fill everything between two commas or line ends.
      const bool is_whole_field = pos == field_begin && (digits_end == line.size() || line[digits_end] == ',');
      const std::optional<std::size_t> run =
          is_whole_field ? JoinedPlaceholderRun(stretch.run, std::string_view(line).substr(stretch.end, digits_end - stretch.end),
                                                quoted.runs.size())
                         : std::nullopt;
      if (run) {
        // With trailing digits, `*run` can name a different run from the one at `pos`, so the text
        // is looked up by number.
        const RunStretch& own = quoted.runs[*run];
        fields.back() = WithoutQuotes(std::string_view(line).substr(own.begin, own.end - own.begin));
        pos = digits_end;
      } else {
        // For example, a"b"c with run number 0 becomes "amatches0c"; the rest of the field is
        // appended by later passes.
        fields.back() += "matches" + std::to_string(stretch.run);
        pos = stretch.end;
      }
    } else if (line[pos] == ',') {
      fields.emplace_back();
      field_begin = ++pos;
    } else {
      // Plain text is copied up to the next comma or stretch, whichever comes first. The limit
      // keeps the search from stopping at a comma inside quotes.
      const std::size_t limit = next < quoted.taken.size() ? quoted.taken[next].begin : line.size();
      const std::size_t stop = std::find(line.begin() + pos, line.begin() + limit, ',') - line.begin();
      fields.back().append(line, pos, stop - pos);
      pos = stop;
    }
  }
  return fields;
}

StoryRowError NotDecimal(int row, int column, std::string_view what, std::string_view value) {
  return {row, column,
          "row " + std::to_string(row) + ", column " + std::to_string(column) + ": " +
              std::string(what) + " \"" + std::string(value) + "\" is not a decimal integer"};
}

}  // namespace

// Accepts a leading minus but no plus sign, spaces, trailing characters or values beyond 32 bits;
// empty text gives nullopt.
std::optional<int32_t> ParseStoryNumber(std::string_view text) {
  int32_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string StoryScriptPath(int chara, int episode) {
  static constexpr std::array<std::string_view, 6> kFolders = {
      "guranite", "blancmanger", "dresse", "volovan", "san", "oran"};
  // Characters count from 1: character 1, episode 3 gives "story/guranite_story3". A number
  // outside the table leaves the folder empty, giving "story/_story3".
  const std::string_view folder =
      (chara >= 1 && chara <= static_cast<int>(kFolders.size())) ? kFolders[chara - 1] : "";
  return "story/" + std::string(folder) + "_story" + std::to_string(episode);
}

std::vector<std::vector<std::string>> ReadStoryRows(std::string_view text) { return ReadTableRows(text, ReadRow); }

std::variant<StoryData, StoryRowError> StoryDataFromRow(const std::vector<std::string>& fields,
                                                        int row_number) {
  // This check must come first, since the fixed indexes below reach 15. The error's column is the
  // index of the first absent field.
  if (fields.size() < kStoryColumnCount) {
    return StoryRowError{row_number, static_cast<int>(fields.size()),
                         "row " + std::to_string(row_number) + " has " +
                             std::to_string(fields.size()) + " fields, at least " +
                             std::to_string(kStoryColumnCount) + " needed"};
  }
  const std::optional<int32_t> id = ParseStoryNumber(fields[0]);
  if (!id) return NotDecimal(row_number, 0, "id", fields[0]);
  const std::optional<int32_t> story_id = ParseStoryNumber(fields[1]);
  if (!story_id) return NotDecimal(row_number, 1, "story id", fields[1]);
  const std::string& command = fields[2];
  // The target stays text in arg0, but is checked here so that a bad one rejects the script at
  // load instead of surfacing during playback. Other commands may hold any text there.
  if ((command == "selection" || command == "jump") && !ParseStoryNumber(fields[3])) {
    return NotDecimal(row_number, 3, "target of \"" + command + "\"", fields[3]);
  }
  StoryData data;
  data.id = *id;
  data.story_id = *story_id;
  data.command = command;
  data.arg0 = fields[3];
  data.arg1 = fields[4];
  data.arg2 = fields[5];
  data.arg3 = fields[6];
  data.text_ch = fields[7];
  data.text_en = fields[8];
  data.text_ko = fields[9];
  data.name_ch = fields[10];
  data.name_en = fields[11];
  data.name_ko = fields[12];
  // Columns don't follow the argument numbers here: arg5 comes from column 13 and arg4 from column
  // 15. Column 14 and any beyond 15 are ignored.
  data.arg5 = fields[13];
  data.arg4 = fields[15];
  return data;
}

std::variant<std::vector<StoryData>, StoryRowError> StoryDataFromRows(
    const std::vector<std::vector<std::string>>& rows) {
  // Row 0 marks an error of the whole script, as real rows are numbered from 1.
  if (rows.empty()) return StoryRowError{0, 0, "the script has no rows"};
  std::vector<StoryData> script;
  script.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto converted = StoryDataFromRow(rows[i], static_cast<int>(i) + 1);
    // One bad row discards the rows already converted, so no partial script is returned.
    if (auto* error = std::get_if<StoryRowError>(&converted)) return std::move(*error);
    script.push_back(std::move(std::get<StoryData>(converted)));
  }
  return script;
}

}  // namespace pb
