/*
 * Builds a WAV image in memory and, separately, puts finished bytes on disk. Encode appends header
 * fields and samples in file order through the Put helpers, which grow one shared vector. Write
 * knows nothing of the format and reports failures by throwing.
 */
#include "soundgen/wav_file.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pb {
namespace {

// The array reference admits only four-character literals; their terminating zero is not written.
void PutText(std::vector<std::uint8_t>& out, const char (&text)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Shifting emits the low byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC
// 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> WavFile::Encode(const std::vector<std::int16_t>& samples, int sample_rate) {
  constexpr std::uint16_t kChannels = 1;
  constexpr std::uint16_t kBitsPerSample = 16;
  constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);

  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  PutText(out, "RIFF");
  // Counts everything after this field, so the 44-byte header adds 36: 100 samples give 200 + 36 =
  // 236.
  Put32(out, 36 + data_bytes);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, kChannels);
  Put32(out, static_cast<std::uint32_t>(sample_rate));
  Put32(out, static_cast<std::uint32_t>(sample_rate) * kBlockAlign);
  Put16(out, kBlockAlign);
  Put16(out, kBitsPerSample);
  PutText(out, "data");
  Put32(out, data_bytes);
  // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
  for (std::int16_t sample : samples) Put16(out, static_cast<std::uint16_t>(sample));
  return out;
}

void WavFile::Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  // Without a parent folder, error is still clear here.
  if (error) throw std::runtime_error(path.string() + ": cannot create the folder: " + error.message());
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot write the file");
  }
  std::filesystem::rename(temporary, path, error);
  if (error) throw std::runtime_error(path.string() + ": cannot replace the file: " + error.message());
}

}  // namespace pb
