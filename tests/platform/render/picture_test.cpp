// Pictures as the renderer gets them: an SVG's pixels in the drawing format equal SDL's own
// conversion of what the rasteriser made, colour and alpha channel by channel.
#include "platform/render/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace pb {
namespace {

// Four colours with four alphas, and an edge that antialiasing blends.
constexpr const char* kQuarters = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
  <rect width="20" height="20" fill="#ff0000"/>
  <rect x="20" width="20" height="20" fill="#00ff00" fill-opacity="0.75"/>
  <rect y="20" width="20" height="20" fill="#0000ff" fill-opacity="0.5"/>
  <rect x="20" y="20" width="20" height="20" fill="#c08040" fill-opacity="0.25"/>
  <circle cx="20" cy="20" r="13.3" fill="#204060" fill-opacity="0.6"/></svg>)";

TEST(Picture, AnSvgsPixelsAreTheRasterisersConvertedToTheDrawingFormatExactly) {
  const std::string svg = kQuarters;
  const Picture picture = MakePicture(svg, true, 40, 40);
  ASSERT_TRUE(picture.surface) << picture.error;
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* rasterised = IMG_LoadSizedSVG_RW(rw, 40, 40);
  SDL_RWclose(rw);
  ASSERT_NE(rasterised, nullptr);
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(rasterised, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rasterised);
  ASSERT_NE(converted, nullptr);

  const SDL_Surface& made = *picture.surface;
  ASSERT_EQ(made.format->format, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(made.w, converted->w);
  ASSERT_EQ(made.h, converted->h);
  for (int y = 0; y < made.h; ++y)
    EXPECT_EQ(std::memcmp(static_cast<const char*>(made.pixels) + y * made.pitch,
                          static_cast<const char*>(converted->pixels) + y * converted->pitch, static_cast<size_t>(made.w) * 4),
              0)
        << "row " << y;
  SDL_FreeSurface(converted);
  EXPECT_FALSE(picture.is_opaque);
}

}  // namespace
}  // namespace pb
