#pragma once
// 16-bit PCM mono RIFF/WAVE files.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pb {

class WavFile {
 public:
  // The complete file: 44-byte header, then the samples little-endian.
  static std::vector<std::uint8_t> Encode(const std::vector<std::int16_t>& samples, int sample_rate);

  // Writes `bytes` to `path`, creating missing folders. The file appears whole or not at all (a
  // temporary file next to it is renamed), so an interrupted build never leaves a truncated sound.
  // Throws std::runtime_error naming the path when the file cannot be written.
  static void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
};

}  // namespace pb
