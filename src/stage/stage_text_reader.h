#pragma once
// Reader for the stage text tables: one row per line, each row a Japanese text followed by its
// Chinese and English versions (columns 0, 1, 2; later columns are kept but have no meaning).
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Splits a stage text table into rows of fields, in file order.
//
// Lines end at LF, CR or CR LF; a terminator at the very end adds no empty line, and a leading
// UTF-8 byte order mark is ignored. Per line, in this order:
//   1. A line whose first byte is '#' is a comment and yields no row (" #" is a row).
//   2. Every "¥n" (U+00A5 then 'n') becomes a line feed.
//   3. Runs `""` + one or more bytes + `""` (shortest, left to right, non-overlapping) are found
//      on the line; each run i, in turn, has every occurrence replaced by "mat<i>ches".
//   4. Runs `"` + one or more bytes + `"` are then found the same way on the result; each run j
//      has every occurrence replaced by "matches<j>".
//   5. The line is split at every comma; nothing is trimmed, empty fields stay.
//   6. A field that is exactly "matches<j>" gets run j back without any quote characters; then
//      every "mat<i>ches" inside a field becomes run i without any quote characters.
// Placeholders are the reader's own: text that a run took is never part of a later run's match,
// only placeholders the reader put in are restored, each to the text it took at its place, and
// restored text is not read again. So a line that spells "matches0" or "mat1ches" itself keeps
// that text, and the time is linear in the line.
// Consequences authors see: a quoted field may hold commas and loses its quotes; a quoted part
// joined to other text in one field shows as "matches<j>"; an unpaired quote stays visible; an
// empty line is a row of one empty field. Callers decide what to do with rows shorter than three.
std::vector<std::vector<std::string>> ReadStageTextRows(std::string_view text);

}  // namespace pb
