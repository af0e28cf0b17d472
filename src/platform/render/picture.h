#pragma once
// Pictures made ready for drawing: an SVG rasterised at the pixel size it is drawn at, a PNG
// decoded. Pure functions of the file's bytes, safe on any thread.
#include <memory>
#include <string>

struct SDL_Surface;

namespace pb {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// No picture is rasterised larger than this many times the output in either direction, nor larger
// than this many outputs in area: a sprite sized far beyond the screen is drawn stretched from
// that size instead of taking gigabytes.
constexpr int kMaxPictureOutputs = 4;

struct Picture {
  SurfacePtr surface;    // null: the picture could not be made
  int shape_width = 0;   // the picture's own shape at this size (an SVG keeps its aspect ratio)
  int shape_height = 0;
  bool is_opaque = false;  // every pixel has full alpha: drawn without blending when untinted
  std::string error;
};

// An SVG is rasterised to cover width x height with its own shape, then stretched once to exactly
// that size, so that every later draw is an unscaled copy; width and height must be positive and
// already limited. A PNG keeps its own size.
Picture MakePicture(const std::string& bytes, bool is_svg, int width, int height);

// The size a picture drawn at width x height on an output of output_width x output_height is
// rasterised at: at least 1, within the limits above, keeping the shape when it shrinks.
void LimitPictureSize(int output_width, int output_height, int& width, int& height);

}  // namespace pb
