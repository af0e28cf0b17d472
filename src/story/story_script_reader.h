#pragma once
// Story scripts: one comma-separated table per episode, one row per step of the episode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pb {

// One script row. Every field comes from the column noted beside it. Column 14 is never read, and
// arg4/arg5 are filled crosswise (arg5 from 13, arg4 from 15): that is how scripts are written.
struct StoryData {
  int32_t id = 0;           // column 0: row number that playback steps by and jumps to
  int32_t story_id = 0;     // column 1: stored, never read
  std::string command;      // column 2: "bg", "bgm", "se", "chara", "selection", "jump", ...
  std::string arg0;         // column 3: background name, or target row id in decimal
  std::string arg1;         // column 4: Japanese speaker name, key of the portrait lookup
  std::string arg2;         // column 5: Japanese text of a line or choice
  std::string arg3;         // column 6: not read
  std::string text_ch;      // column 7
  std::string text_en;      // column 8
  std::string text_ko;      // column 9: stored, never shown
  std::string name_ch;      // column 10
  std::string name_en;      // column 11
  std::string name_ko;      // column 12: stored, never shown
  std::string arg4;         // column 15: expression (portrait file name)
  std::string arg5;         // column 13: portrait list separated by "・"
};

// One line as it was put on screen (speaker name and text, in the language it was shown in).
struct LogData {
  std::string chara_name;
  std::string message;
};

// One choice on offer: the row id at which playback goes on when it is picked, and its Japanese
// label (kept for reference; the button shows the label of the player's language).
struct SelectionData {
  int32_t jump_id = 0;
  std::string message;
};

// Why a row cannot be used. `row` is the 1-based position of the row in the table (comment lines
// are not rows); `column` is the 0-based column at fault (for a short row, the first missing one).
struct StoryRowError {
  int row = 0;
  int column = 0;
  std::string message;  // complete sentence naming row and column, ready to log
};

inline constexpr int kStoryColumnCount = 16;

// Resource path of an episode script: "story/" + folder + "_story" + episode in decimal, the
// folder chosen by character number 1..6 ("guranite", "blancmanger", "dresse", "volovan", "san",
// "oran"); any other number gives an empty folder, so chara 0, episode 2 is "story/_story2".
std::string StoryScriptPath(int chara, int episode);

// Splits a script into rows of fields, in file order.
//
// Lines end at LF, CR or CR LF; a terminator at the very end adds no empty line, and a leading
// UTF-8 byte order mark is ignored. A line whose first byte is '#' is a comment; every other line,
// an empty one included, is a row. Per line: every "/n" and then every "¥n" (U+00A5 then 'n')
// becomes a line feed; the quoted runs (a '"', one or more bytes, the next '"', left to right and
// non-overlapping) are found, and each run i in turn has every occurrence replaced by
// "matches<i>"; the line is split at every comma with nothing trimmed; a field that is exactly a
// placeholder gets its run back without quote characters. A placeholder that is only part of a
// field stays as it is; an unpaired quote stays an ordinary character. Placeholders are the
// reader's own: text a run took is never part of a later run's match, and a field that spells
// "matches0" itself stays as written. The time is linear in the line.
std::vector<std::vector<std::string>> ReadStoryRows(std::string_view text);

// A decimal integer as scripts write ids and targets: an optional '-' and digits in 32-bit range,
// nothing else (no spaces, no '+'). Nothing when `text` is not one.
std::optional<int32_t> ParseStoryNumber(std::string_view text);

// Converts one row (see StoryData for the columns). Fails when the row has fewer than 16 fields,
// when column 0 or 1 is not a decimal integer, or when arg0 of a "selection" or "jump" row is not
// one (see ParseStoryNumber).
// `row_number` is only used to name the row in the error.
std::variant<StoryData, StoryRowError> StoryDataFromRow(const std::vector<std::string>& fields,
                                                        int row_number);

// Converts a whole table; the first unusable row is reported, and a table without rows is an
// error at row 0.
std::variant<std::vector<StoryData>, StoryRowError> StoryDataFromRows(
    const std::vector<std::vector<std::string>>& rows);

}  // namespace pb
