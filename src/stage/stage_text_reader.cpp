#include "stage/stage_text_reader.h"

#include <cstddef>

#include "platform/engine/table_text.h"

namespace pb {
namespace {

std::vector<std::string> ReadRow(std::string_view raw_line) {
  std::string line = ReplaceAll(raw_line, kYenLineBreak, "\n");

  const std::vector<std::string> doubled = FindDelimitedRuns(line, "\"\"");
  for (std::size_t i = 0; i < doubled.size(); ++i) {
    line = ReplaceAll(line, doubled[i], "mat" + std::to_string(i) + "ches");
  }
  const std::vector<std::string> quoted = FindDelimitedRuns(line, "\"");
  for (std::size_t j = 0; j < quoted.size(); ++j) {
    line = ReplaceAll(line, quoted[j], "matches" + std::to_string(j));
  }

  std::vector<std::string> fields = SplitAtCommas(line);
  for (std::string& field : fields) {
    if (field.find("matches") != std::string::npos) {
      for (std::size_t j = 0; j < quoted.size(); ++j) {
        if (field == "matches" + std::to_string(j)) field = WithoutQuotes(quoted[j]);
      }
    }
    for (std::size_t i = 0; i < doubled.size(); ++i) {
      const std::string placeholder = "mat" + std::to_string(i) + "ches";
      if (field.find(placeholder) != std::string::npos) {
        field = ReplaceAll(field, placeholder, WithoutQuotes(doubled[i]));
      }
    }
  }
  return fields;
}

}  // namespace

std::vector<std::vector<std::string>> ReadStageTextRows(std::string_view text) { return ReadTableRows(text, ReadRow); }

}  // namespace pb
