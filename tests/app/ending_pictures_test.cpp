// The game-over pictures are round: nothing of them may be drawn outside their frame, the circle
// of radius 170 (its line 6 wide) in the middle of the 360 x 360 picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/pixel_image.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> EndingPictures() {
  const fs::path sprites = fs::path(PB_SOURCE_DIR) / "content" / "sprites";
  std::vector<fs::path> files = {sprites / "objects" / "stage1" / "gameover_shock.svg"};
  for (const auto& entry : fs::directory_iterator(sprites / "endings"))
    if (entry.path().extension() == ".svg") files.push_back(entry.path());
  return files;
}

TEST(EndingPictures, EveryOneStaysInsideItsRoundFrame) {
  constexpr double kFrameOuterEdge = 173;
  constexpr double kAntialiasing = 1.5;
  for (const fs::path& file : EndingPictures()) {
    SCOPED_TRACE(file.filename().string());
    std::string error;
    const std::optional<PixelImage> picture = PixelImage::ReadPng(file, error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, 360);
    ASSERT_EQ(picture->height, 360);
    int outside = 0;
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x) {
        const double distance = std::hypot(x + 0.5 - 180, y + 0.5 - 180);
        if (distance > kFrameOuterEdge + kAntialiasing && (picture->At(x, y) >> 24) > 8) ++outside;
      }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the frame";
  }
}

}  // namespace
}  // namespace pb
