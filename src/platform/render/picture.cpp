#include "platform/render/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pb {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

namespace {

SurfacePtr RasteriseSvg(const std::string& bytes, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, width, height));
  SDL_RWclose(rw);
  return surface;
}

bool IsOpaque(const SDL_Surface& surface) {
  if (surface.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch);
    for (int x = 0; x < surface.w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

// The rasteriser's RGBA pixels as ARGB8888, converted where they lie instead of into a second
// surface (for a full-screen picture, 8 MB more while a scene loads). The same values as SDL's
// conversion: each channel moves whole.
SurfacePtr ToArgbInPlace(SurfacePtr rgba) {
  SDL_Surface& from = *rgba;
  for (int y = 0; y < from.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(from.pixels) + y * from.pitch);
    for (int x = 0; x < from.w; ++x) {
      const uint32_t p = row[x];
      row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
  }
  SurfacePtr argb(SDL_CreateRGBSurfaceWithFormatFrom(from.pixels, from.w, from.h, 32, from.pitch, SDL_PIXELFORMAT_ARGB8888));
  if (!argb) return nullptr;
  // The new surface takes the pixels over: SDL frees a surface's pixels unless they were handed
  // to it (SDL_PREALLOC), the way they were allocated (SDL_SIMD_ALIGNED).
  argb->flags = (argb->flags & ~SDL_PREALLOC) | (from.flags & (SDL_PREALLOC | SDL_SIMD_ALIGNED));
  from.flags |= SDL_PREALLOC;
  return argb;
}

}  // namespace

void LimitPictureSize(int output_width, int output_height, int& width, int& height) {
  const double max_w = std::max(1, output_width) * static_cast<double>(kMaxPictureOutputs);
  const double max_h = std::max(1, output_height) * static_cast<double>(kMaxPictureOutputs);
  double w = std::max(1, width), h = std::max(1, height);
  const double max_area = max_w * max_h / kMaxPictureOutputs / kMaxPictureOutputs * kMaxPictureOutputs;
  const double shrink = std::min({1.0, max_w / w, max_h / h, std::sqrt(max_area / (w * h))});
  width = std::max(1, static_cast<int>(w * shrink));
  height = std::max(1, static_cast<int>(h * shrink));
}

Picture MakePicture(const std::string& bytes, bool is_svg, int width, int height) {
  Picture picture;
  SurfacePtr surface;
  if (is_svg) {
    // SDL_image keeps the picture's shape: asked for a rect of another shape, it fits the rect's
    // shorter side. Rasterise to cover the longer side instead, so the stretch only ever shrinks.
    surface = RasteriseSvg(bytes, width, height);
    if (surface && surface->w + 1 < width) surface = RasteriseSvg(bytes, width, 0);
    else if (surface && surface->h + 1 < height) surface = RasteriseSvg(bytes, 0, height);
  } else if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))) {
    surface.reset(IMG_Load_RW(rw, 1));
  }
  if (!surface) {
    picture.error = IMG_GetError();
    return picture;
  }
  picture.shape_width = surface->w;
  picture.shape_height = surface->h;
  if (surface->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(surface.get())) {
    surface = ToArgbInPlace(std::move(surface));
    if (!surface) {
      picture.error = SDL_GetError();
      return picture;
    }
  }
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) {
      picture.error = SDL_GetError();
      return picture;
    }
  }
  if (is_svg && (surface->w != width || surface->h != height)) {
    SurfacePtr exact(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!exact || SDL_SoftStretchLinear(surface.get(), nullptr, exact.get(), nullptr) != 0) {
      picture.error = SDL_GetError();
      return picture;
    }
    surface = std::move(exact);
  }
  picture.is_opaque = IsOpaque(*surface);
  picture.surface = std::move(surface);
  return picture;
}

}  // namespace pb
