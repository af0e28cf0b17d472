/*
 * Moves pictures between a tightly packed ARGB array and image files through SDL surfaces,
 * reporting failures as text that starts with the file's path.
 */
#include "platform/render/pixel_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

namespace pb {

// Sorts a copy, since std::unique only collapses equal neighbours: {5, 7, 5} gives 2, an empty
// picture 0. Pixels differing only in alpha count apart.
size_t PixelImage::CountColours() const {
  std::vector<uint32_t> sorted = argb;
  std::sort(sorted.begin(), sorted.end());
  return static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// The surface borrows argb rather than copying it, so argb must hold width * height values.
std::string PixelImage::WritePng(const std::filesystem::path& file) const {
  if (width <= 0 || height <= 0) return file.string() + ": nothing to write (empty picture)";
  // SDL only reads the pixels through the surface; the const_cast never leads to a write.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb.data()), width, height, 32, width * 4,
                                         SDL_PIXELFORMAT_ARGB8888),
      &SDL_FreeSurface);
  if (!surface) return file.string() + ": " + SDL_GetError();
  if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0) return file.string() + ": cannot write PNG: " + IMG_GetError();
  return "";
}

std::optional<PixelImage> PixelImage::ReadPng(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(file.string().c_str()), &SDL_FreeSurface);
  if (!loaded) {
    error = file.string() + ": " + IMG_GetError();
    return std::nullopt;
  }
  // Whatever the file's format, this yields 32-bit pixels as argb expects them, so rows can be
  // copied unchanged.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> converted(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), &SDL_FreeSurface);
  if (!converted) {
    error = file.string() + ": " + SDL_GetError();
    return std::nullopt;
  }
  PixelImage image;
  image.width = converted->w;
  image.height = converted->h;
  image.argb.resize(static_cast<size_t>(image.width) * image.height);
  SDL_LockSurface(converted.get());
  for (int y = 0; y < image.height; ++y) {
    // pitch counts bytes and may include padding: at width 100 and pitch 416, row 2 starts at byte
    // 832 but at argb element 200.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch);
    std::copy(row, row + image.width, image.argb.begin() + static_cast<ptrdiff_t>(y) * image.width);
  }
  SDL_UnlockSurface(converted.get());
  return image;
}

}  // namespace pb
