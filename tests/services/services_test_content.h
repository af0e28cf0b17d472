#pragma once
// Content helpers for the shared-services tests.
#include <cstdint>
#include <string>

namespace pb::services_test {

// A WAV file whose header claims `seconds` of 8 kHz 8-bit mono sound. The engine reads only the
// header for the clip's length, so the samples are left out.
inline std::string WavOfSeconds(double seconds) {
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  };
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; };
  const uint32_t rate = 8000;
  const auto data_bytes = static_cast<uint32_t>(seconds * rate);
  return "RIFF" + u32(36 + data_bytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate) + u16(1) +
         u16(8) + "data" + u32(data_bytes);
}

// A scene holding only the services prefab (copy prefabs/services.json into the content first).
inline const char* kServicesOnlyScene = R"({"objects": [{"prefab": "services", "id": "services"}]})";

}  // namespace pb::services_test
