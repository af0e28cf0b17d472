#include "stage/stage_text_reader.h"

#include <cstddef>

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

// Every text comes back from the stretch it was taken from, so what a placeholder restores is the
// author's text at that place and restored text is never read again for placeholders.
std::vector<std::string> ReadRow(std::string_view raw_line) {
  const std::string line = ReplaceAll(raw_line, kYenLineBreak, "\n");

  std::string guarded;
  guarded.reserve(line.size());
  std::vector<StandIn> stand_ins;
  std::size_t copied = 0;
  for (const RunStretch& stretch : FindRunStretches(line, "\"\"")) {
    guarded.append(line, copied, stretch.begin - copied);
    const std::size_t begin = guarded.size();
    guarded += "mat" + std::to_string(stretch.run) + "ches";
    stand_ins.push_back({begin, guarded.size(),
                         std::string_view(line).substr(stretch.begin, stretch.end - stretch.begin)});
    copied = stretch.end;
  }
  guarded.append(line, copied);

  const std::vector<RunStretch> quoted = FindRunStretches(guarded, "\"");
  std::vector<std::string> fields(1);
  std::size_t field_begin = 0;
  std::size_t next_quoted = 0;
  std::size_t next_stand_in = 0;
  const auto append_doubled = [&](std::string& out) {
    for (const char c : stand_ins[next_stand_in].text) {
      if (c != '"') out += c;
    }
    return stand_ins[next_stand_in++].end;
  };
  for (std::size_t pos = 0; pos < guarded.size();) {
    if (next_quoted < quoted.size() && quoted[next_quoted].begin == pos) {
      const RunStretch& stretch = quoted[next_quoted++];
      const bool is_whole_field =
          pos == field_begin && (stretch.end == guarded.size() || guarded[stretch.end] == ',');
      std::string& field = fields.back();
      if (is_whole_field) {
        while (pos < stretch.end) {
          if (next_stand_in < stand_ins.size() && stand_ins[next_stand_in].begin == pos) {
            pos = append_doubled(field);
          } else {
            if (guarded[pos] != '"') field += guarded[pos];
            ++pos;
          }
        }
      } else {
        field += "matches" + std::to_string(stretch.run);
        while (next_stand_in < stand_ins.size() && stand_ins[next_stand_in].begin < stretch.end) {
          ++next_stand_in;
        }
      }
      pos = stretch.end;
    } else if (next_stand_in < stand_ins.size() && stand_ins[next_stand_in].begin == pos) {
      pos = append_doubled(fields.back());
    } else if (guarded[pos] == ',') {
      fields.emplace_back();
      field_begin = ++pos;
    } else {
      fields.back() += guarded[pos++];
    }
  }
  return fields;
}

}  // namespace

std::vector<std::vector<std::string>> ReadStageTextRows(std::string_view text) { return ReadTableRows(text, ReadRow); }

}  // namespace pb
