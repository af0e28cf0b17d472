// Any bytes through the small parsers: JSON text (with comments), the command line (arguments
// split at NUL bytes) and the date's text form, which must parse back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/device/local_date_time.h"
#include "platform/engine/scene_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    pb::ParseJsonText(text, "fuzzed.json");
  } catch (const pb::LoadError&) {
  }

  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      args.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  const pb::ParseOutcome parsed = pb::ParseCommandLine(args);
  if (parsed.error.find('\n') != std::string::npos) __builtin_trap();  // errors are one line

  if (auto date = pb::LocalDateTime::Parse(text)) {
    auto again = pb::LocalDateTime::Parse(date->ToText());
    if (!again || again->ToText() != date->ToText()) __builtin_trap();
  }
  return 0;
}
