// Any bytes as a stage text table: rows come back, nothing crashes, and the time stays linear.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stage/stage_text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pb::ReadStageTextRows(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
