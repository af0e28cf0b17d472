#pragma once
// PixelImage: a picture in memory, as a renderer read it back or as a PNG file holds it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pb {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // row by row from the top, 0xAARRGGBB

  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
  // How many different colours the picture holds (a blank frame has one).
  size_t CountColours() const;

  // Writes the picture as PNG. Returns an error naming the file, or empty.
  std::string WritePng(const std::filesystem::path& file) const;
  // Reads a PNG (or any format SDL_image knows); nothing, with the reason in `error`, if it cannot.
  static std::optional<PixelImage> ReadPng(const std::filesystem::path& file, std::string& error);
};

}  // namespace pb
