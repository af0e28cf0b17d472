// Any bytes as a story script: read into rows, then into story data, which either converts or
// names the row at fault.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "story/story_script_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto rows = pb::ReadStoryRows(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto result = pb::StoryDataFromRows(rows);
  if (const auto* error = std::get_if<pb::StoryRowError>(&result)) {
    if (error->row < 0 || static_cast<size_t>(error->row) > rows.size()) __builtin_trap();
  }
  return 0;
}
