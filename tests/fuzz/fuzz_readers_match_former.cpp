// Any bytes as a stage text table and as a story script: the linear readers give exactly the rows
// of the former rescanning readers (tests/support/former_table_readers.*) whenever no line spells
// the readers' placeholders, and nothing crashes either way. The former readers are quadratic, so
// only inputs up to a few kilobytes are compared.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/table_text.h"
#include "stage/stage_text_reader.h"
#include "story/story_script_reader.h"
#include "support/former_table_readers.h"

namespace {

constexpr std::size_t kLargestCompared = 2048;

bool NoLineNamesPlaceholders(std::string_view text, bool (*names_placeholders)(std::string_view)) {
  for (const std::string_view line : pb::SplitTableLines(text)) {
    if (names_placeholders(line)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto stage_rows = pb::ReadStageTextRows(text);
  const auto story_rows = pb::ReadStoryRows(text);
  if (size > kLargestCompared) return 0;
  if (NoLineNamesPlaceholders(text, pb::former::StageLineNamesPlaceholders) &&
      stage_rows != pb::former::ReadStageTextRows(text)) {
    __builtin_trap();
  }
  if (NoLineNamesPlaceholders(text, pb::former::StoryLineNamesPlaceholders) &&
      story_rows != pb::former::ReadStoryRows(text)) {
    __builtin_trap();
  }
  return 0;
}
