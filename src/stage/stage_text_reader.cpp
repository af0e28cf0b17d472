#include "stage/stage_text_reader.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>

#include "platform/engine/table_text.h"

namespace pb {
namespace {

// Where a doubled run's placeholder "mat<i>ches" stands in the line once the doubled runs are
// replaced, and which stretch of the original line it stands for.
struct StandIn {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view text;  // the doubled stretch of the original line, quotes included
};

// A field that is a quoted stretch alone (or a stretch followed by digits that make up another
// run's placeholder) comes back as its run's text, the doubled runs' placeholders in it restored;
// restored text is never read again for placeholders.
std::vector<std::string> ReadRow(std::string_view raw_line) {
  const std::string line = ReplaceAll(raw_line, kYenLineBreak, "\n");

  std::string guarded;
  guarded.reserve(line.size());
  std::vector<StandIn> stand_ins;
  std::size_t copied = 0;
  for (const RunStretch& stretch : FindRunStretches(line, "\"\"").taken) {
    guarded.append(line, copied, stretch.begin - copied);
    const std::size_t begin = guarded.size();
    guarded += "mat" + std::to_string(stretch.run) + "ches";
    stand_ins.push_back({begin, guarded.size(),
                         std::string_view(line).substr(stretch.begin, stretch.end - stretch.begin)});
    copied = stretch.end;
  }
  guarded.append(line, copied);

  const auto append_doubled = [](const StandIn& stand_in, std::string& out) {
    for (const char c : stand_in.text) {
      if (c != '"') out += c;
    }
  };
  // Text of `guarded` from `begin` to `end` without quotes, its stand-ins restored.
  const auto append_restored = [&](std::size_t begin, std::size_t end, std::string& out) {
    auto stand_in = std::lower_bound(stand_ins.begin(), stand_ins.end(), begin,
                                     [](const StandIn& s, std::size_t at) { return s.begin < at; });
    for (std::size_t pos = begin; pos < end;) {
      if (stand_in != stand_ins.end() && stand_in->begin == pos) {
        append_doubled(*stand_in, out);
        pos = (stand_in++)->end;
      } else {
        if (guarded[pos] != '"') out += guarded[pos];
        ++pos;
      }
    }
  };

  const RunStretches quoted = FindRunStretches(guarded, "\"");
  std::vector<std::string> fields(1);
  std::size_t field_begin = 0;
  std::size_t next_quoted = 0;
  std::size_t next_stand_in = 0;
  for (std::size_t pos = 0; pos < guarded.size();) {
    if (next_quoted < quoted.taken.size() && quoted.taken[next_quoted].begin == pos) {
      const RunStretch& stretch = quoted.taken[next_quoted++];
      std::size_t digits_end = stretch.end;
      while (digits_end < guarded.size() && std::isdigit(static_cast<unsigned char>(guarded[digits_end]))) ++digits_end;
      const bool is_whole_field = pos == field_begin && (digits_end == guarded.size() || guarded[digits_end] == ',');
      const std::optional<std::size_t> run =
          is_whole_field
              ? JoinedPlaceholderRun(stretch.run, std::string_view(guarded).substr(stretch.end, digits_end - stretch.end),
                                     quoted.runs.size())
              : std::nullopt;
      if (run) {
        append_restored(quoted.runs[*run].begin, quoted.runs[*run].end, fields.back());
        pos = digits_end;
      } else {
        fields.back() += "matches" + std::to_string(stretch.run);
        pos = stretch.end;
      }
      while (next_stand_in < stand_ins.size() && stand_ins[next_stand_in].begin < pos) ++next_stand_in;
    } else if (next_stand_in < stand_ins.size() && stand_ins[next_stand_in].begin == pos) {
      append_doubled(stand_ins[next_stand_in], fields.back());
      pos = stand_ins[next_stand_in++].end;
    } else if (guarded[pos] == ',') {
      fields.emplace_back();
      field_begin = ++pos;
    } else {
      const std::size_t limit =
          std::min(next_quoted < quoted.taken.size() ? quoted.taken[next_quoted].begin : guarded.size(),
                   next_stand_in < stand_ins.size() ? stand_ins[next_stand_in].begin : guarded.size());
      const std::size_t stop = std::find(guarded.begin() + pos, guarded.begin() + limit, ',') - guarded.begin();
      fields.back().append(guarded, pos, stop - pos);
      pos = stop;
    }
  }
  return fields;
}

}  // namespace

std::vector<std::vector<std::string>> ReadStageTextRows(std::string_view text) { return ReadTableRows(text, ReadRow); }

}  // namespace pb
