// The SDL renderer on an offscreen software surface: text layout as the renderer uses the line
// breaker, drawn pixels (alignment, letterboxing, tint, sharp SVG), and the typeface per language.
#include "platform/render/sdl_renderer.h"

#include "platform/engine/draw_frame.h"
#include "platform/engine/image.h"
#include "platform/engine/scene.h"
#include "platform/render/draw_list.h"
#include "platform/render/picture_preloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>

#include "platform/base/resources.h"

namespace pb {
namespace {

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive pixel bounds
  bool IsEmpty() const { return right < 0; }
};

// The bounds of every pixel that differs from `background`.
Ink InkOf(const PixelImage& image, uint32_t background) {
  Ink ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) != background) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

int Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
int Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
int Blue(uint32_t argb) { return argb & 0xFF; }

constexpr Color kWhite{1, 1, 1, 1};
constexpr uint32_t kWhitePixel = 0xFFFFFFFF;

// A renderer on a scratch content folder for pictures; its text uses the game's generated fonts.
class SdlRendererTest : public ::testing::Test {
 protected:
  SdlRendererTest()
      : scratch_(std::filesystem::temp_directory_path() / ("pb-render-" + std::to_string(::getpid()))),
        scratch_content_(scratch_) {
    std::filesystem::create_directories(scratch_ / "sprites");
  }
  ~SdlRendererTest() override {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }

  std::unique_ptr<SdlRenderer> Make(int width = 1080, int height = 1920) {
    std::string error;
    auto renderer = SdlRenderer::CreateOffscreen(scratch_content_, width, height, error);
    EXPECT_TRUE(renderer) << error;
    return renderer;
  }

  void WriteSprite(const std::string& name, const std::string& text) {
    std::ofstream(scratch_ / "sprites" / name, std::ios::binary) << text;
  }

  static PixelImage Pixels(SdlRenderer& renderer) {
    std::string error;
    auto image = renderer.ReadPixels(error);
    EXPECT_TRUE(image) << error;
    return image ? *image : PixelImage{};
  }

  // The text drawn black on white in `box`, as pixels.
  PixelImage DrawnText(SdlRenderer& renderer, const std::string& text, Rect box, TextStyle style) {
    renderer.BeginFrame(kWhite);
    style.color = {0, 0, 0, 1};
    renderer.DrawText(text, box, style);
    return Pixels(renderer);
  }

  std::filesystem::path scratch_;
  Resources scratch_content_;
};

TextStyle Style(float size, HAlign h = HAlign::kLeft, VAlign v = VAlign::kTop) {
  TextStyle style;
  style.font_size = size;
  style.h_align = h;
  style.v_align = v;
  return style;
}

// ---- text layout ----

TEST_F(SdlRendererTest, LongJapaneseTextWrapsIntoLinesThatAllFitTheBoxAndKeepEveryCharacter) {
  auto renderer = Make(540, 960);  // layout is in canvas units, whatever the output size
  const std::string text = "ボタンで箱を開け閉めできます。星は0.5秒ごとにまたたきます。";
  const Rect box{100, 100, 400, 800};
  auto lines = renderer->LayOutText(text, box, Style(48));
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (const TextLine& line : lines) {
    EXPECT_GE(line.rect.x, box.x);
    EXPECT_LE(line.rect.x + line.rect.w, box.x + box.w) << line.text;
    joined += line.text;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(SdlRendererTest, LatinTextBreaksAtSpacesAndKeepsWordsWhole) {
  auto renderer = Make();
  const std::string text = "The quick brown fox jumps over the lazy dog and keeps running";
  auto lines = renderer->LayOutText(text, {0, 0, 420, 900}, Style(48));
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const TextLine& line : lines) {
    EXPECT_LE(line.rect.w, 420) << line.text;
    EXPECT_FALSE(line.text.starts_with(" ") || line.text.ends_with(" ")) << '"' << line.text << '"';
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(SdlRendererTest, LineFeedsAlwaysBreakAndAnEmptyLineKeepsItsSpace) {
  auto renderer = Make();
  TextStyle style = Style(40);
  style.line_spacing = 1.5f;
  auto lines = renderer->LayOutText("一行目\n\n三行目", {0, 0, 1000, 900}, style);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "一行目");
  EXPECT_EQ(lines[1].text, "");
  EXPECT_EQ(lines[2].text, "三行目");
  EXPECT_FLOAT_EQ(lines[2].baseline - lines[0].baseline, 2 * 40 * 1.5f);
}

TEST_F(SdlRendererTest, NoLineStartsWithClosingPunctuationEvenWhenOnlyThePrefixFits) {
  auto renderer = Make();
  // The box holds "あいうえお" exactly, so a naive break would start the next line with the mark.
  const float prefix_width = renderer->LayOutText("あいうえお", {0, 0, 2000, 200}, Style(48))[0].rect.w;
  for (const std::string mark : {"。", "、", "」", "）", "！", "？", "ー", "っ"}) {
    auto lines = renderer->LayOutText("あいうえお" + mark + "かきくけこさしすせそ", {0, 0, prefix_width + 1, 900}, Style(48));
    ASSERT_GE(lines.size(), 2u) << mark;
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_FALSE(lines[i].text.starts_with(mark)) << mark << " starts line " << i;
  }
}

// ---- drawn text ----

struct AlignmentCase {
  HAlign h;
  VAlign v;
  const char* name;
};

TEST_F(SdlRendererTest, DrawnTextStaysInsideItsBoxOnTheSidesItsAlignmentNames) {
  auto renderer = Make();
  const Rect box{200, 300, 600, 500};
  for (const AlignmentCase& c : {AlignmentCase{HAlign::kLeft, VAlign::kTop, "left top"},
                                 AlignmentCase{HAlign::kCenter, VAlign::kMiddle, "centre middle"},
                                 AlignmentCase{HAlign::kRight, VAlign::kBottom, "right bottom"}}) {
    SCOPED_TRACE(c.name);
    Ink ink = InkOf(DrawnText(*renderer, "箱を開けよう\nOpen the box", box, Style(56, c.h, c.v)), kWhitePixel);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.left, box.x);
    EXPECT_LE(ink.right, box.x + box.w);
    EXPECT_GE(ink.top, box.y);
    EXPECT_LE(ink.bottom, box.y + box.h);
    const float ink_mid_x = (ink.left + ink.right) / 2.f;
    const float ink_mid_y = (ink.top + ink.bottom) / 2.f;
    if (c.h == HAlign::kLeft) { EXPECT_LT(ink.left, box.x + 12); }
    if (c.h == HAlign::kCenter) { EXPECT_NEAR(ink_mid_x, box.x + box.w / 2, 6); }
    if (c.h == HAlign::kRight) { EXPECT_GT(ink.right, box.x + box.w - 12); }
    if (c.v == VAlign::kTop) { EXPECT_LT(ink.top, box.y + 30); }
    if (c.v == VAlign::kMiddle) { EXPECT_NEAR(ink_mid_y, box.y + box.h / 2, 12); }
    if (c.v == VAlign::kBottom) { EXPECT_GT(ink.bottom, box.y + box.h - 30); }
  }
}

TEST_F(SdlRendererTest, TextTakesItsStyleColourAndAlpha) {
  auto renderer = Make();
  renderer->BeginFrame(kWhite);
  TextStyle style = Style(120);
  style.color = {1, 0, 0, 0.5f};
  renderer->DrawText("■", {100, 100, 400, 400}, style);  // a solid square glyph
  PixelImage image = Pixels(*renderer);
  Ink ink = InkOf(image, kWhitePixel);
  ASSERT_FALSE(ink.IsEmpty());
  uint32_t middle = image.At((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2);
  EXPECT_EQ(Red(middle), 255);
  EXPECT_NEAR(Green(middle), 128, 3);
  EXPECT_NEAR(Blue(middle), 128, 3);
}

TEST_F(SdlRendererTest, ChineseDrawsTraditionalGlyphFormsAndEnglishWithCjkCharactersTheJapaneseFace) {
  auto renderer = Make(540, 960);
  const Rect box{0, 0, 600, 600};
  // 直 differs between the Japanese and the Traditional Chinese forms.
  auto draw = [&](const std::string& language) {
    renderer->SetTextLanguage(language);
    return DrawnText(*renderer, "直骨 Ab", box, Style(240)).argb;
  };
  const auto japanese = draw("ja");
  EXPECT_NE(draw("zh-Hant"), japanese);
  EXPECT_EQ(draw("zh-TW"), draw("zh-Hant"));
  EXPECT_EQ(draw("en"), japanese);
}

TEST_F(SdlRendererTest, PlainEnglishDrawsWithTheLatinFace) {
  auto renderer = Make(540, 960);
  const Rect box{0, 0, 1000, 600};
  auto draw = [&](const std::string& language, const std::string& text) {
    renderer->SetTextLanguage(language);
    return DrawnText(*renderer, text, box, Style(120)).argb;
  };
  EXPECT_NE(draw("en", "Wait… what?"), draw("ja", "Wait… what?"));
  EXPECT_EQ(draw("en", "Wait… 何?"), draw("ja", "Wait… 何?"));
}

TEST_F(SdlRendererTest, TextTypedOutPartWayDrawsItsFirstLettersWhereTheWholeTextPutsThem) {
  auto renderer = Make();
  const Rect box{100, 100, 880, 600};
  for (HAlign align : {HAlign::kLeft, HAlign::kCenter}) {
    TextStyle style = Style(80, align);
    const Ink whole = InkOf(DrawnText(*renderer, "ABCDEFGH\nIJ", box, style), kWhitePixel);
    style.visible_chars = 0;
    EXPECT_TRUE(InkOf(DrawnText(*renderer, "ABCDEFGH\nIJ", box, style), kWhitePixel).IsEmpty());
    style.visible_chars = 3;
    const Ink part = InkOf(DrawnText(*renderer, "ABCDEFGH\nIJ", box, style), kWhitePixel);
    EXPECT_EQ(part.left, whole.left);  // the line's start, for a centred line too
    EXPECT_LT(part.right, whole.left + (whole.right - whole.left) / 2);
    EXPECT_LT(part.bottom, whole.bottom - 40);  // the second line is not drawn yet
    style.visible_chars = 12;
    EXPECT_EQ(DrawnText(*renderer, "ABCDEFGH\nIJ", box, style).argb, DrawnText(*renderer, "ABCDEFGH\nIJ", box, Style(80, align)).argb);
  }
}

// ---- pictures and the canvas ----

TEST_F(SdlRendererTest, TheCanvasIsLetterboxedIntoAWiderOutputAndNothingIsDrawnOnTheBars) {
  auto renderer = Make(1000, 960);  // half scale: the canvas is 540 wide, centred
  renderer->BeginFrame(kWhite);
  renderer->FillRect({-1000, -1000, 4000, 4000}, {1, 0, 0, 1});
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(renderer->viewport().offset_x, 230);
  EXPECT_EQ(image.At(500, 480), 0xFFFF0000u);
  EXPECT_EQ(image.At(230, 0), 0xFFFF0000u);
  EXPECT_EQ(image.At(769, 959), 0xFFFF0000u);
  EXPECT_NE(image.At(229, 480), 0xFFFF0000u);  // the bars
  EXPECT_NE(image.At(770, 480), 0xFFFF0000u);
}

TEST_F(SdlRendererTest, AnSvgIsRasterisedAtTheSizeItIsDrawnSoItsEdgesStaySharp) {
  // 10 units wide: left half black. Scaled up from its own size, the middle would be a blur.
  WriteSprite("halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
    <rect x="0" y="0" width="5" height="10" fill="#000000"/><rect x="5" y="0" width="5" height="10" fill="#ffffff"/></svg>)");
  auto renderer = Make();
  renderer->BeginFrame({0, 0, 1, 1});
  renderer->DrawSprite({"halves"}, {100, 100, 400, 400}, kWhite);
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(image.At(290, 300), 0xFF000000u);
  EXPECT_EQ(image.At(298, 300), 0xFF000000u);
  EXPECT_EQ(image.At(302, 300), 0xFFFFFFFFu);
  EXPECT_EQ(image.At(310, 300), 0xFFFFFFFFu);

  // Drawn four times wider than high, it fills the rect and the edge stays sharp too.
  renderer->BeginFrame({0, 0, 1, 1});
  renderer->DrawSprite({"halves"}, {100, 600, 800, 200}, kWhite);
  image = Pixels(*renderer);
  EXPECT_EQ(image.At(101, 601), 0xFF000000u);
  EXPECT_EQ(image.At(898, 798), 0xFFFFFFFFu);
  EXPECT_EQ(image.At(498, 700), 0xFF000000u);
  EXPECT_EQ(image.At(502, 700), 0xFFFFFFFFu);
}

TEST_F(SdlRendererTest, AFrameThatDrawsASizeInMotionFromANearOneSaysSoUntilThatSizeIsMade) {
  WriteSprite("halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
    <rect x="0" y="0" width="5" height="10" fill="#000000"/><rect x="5" y="0" width="5" height="10" fill="#ffffff"/></svg>)");
  auto renderer = Make();
  auto frame = [&](float size) {
    renderer->BeginFrame({0, 0, 1, 1});
    renderer->DrawSprite({"halves"}, {100, 100, size, size}, kWhite);
    renderer->EndFrame();
    return renderer->HasStandIns();
  };
  EXPECT_FALSE(frame(400));  // the first size is made at once
  EXPECT_FALSE(frame(400));
  EXPECT_TRUE(frame(420));   // a new size: drawn from 400 for now
  // Asked again, it is made on a thread of its own, and drawn from 400 until it is there.
  int frames = 0;
  while (frame(420) && frames < 2000) {
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LT(frames, 2000);
  EXPECT_FALSE(frame(420));
}

TEST_F(SdlRendererTest, SpritesAreTintedByColourAndAlpha) {
  WriteSprite("white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ffffff"/></svg>)");
  auto renderer = Make();
  renderer->BeginFrame({0, 0, 0, 1});
  renderer->DrawSprite({"white"}, {0, 0, 200, 200}, {1, 0.5f, 0, 1});
  renderer->DrawSprite({"white"}, {200, 0, 200, 200}, {1, 1, 1, 0.5f});
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(Red(image.At(100, 100)), 255);
  EXPECT_NEAR(Green(image.At(100, 100)), 128, 1);
  EXPECT_EQ(Blue(image.At(100, 100)), 0);
  EXPECT_NEAR(Red(image.At(300, 100)), 128, 1);
  EXPECT_EQ(image.At(500, 100), 0xFF000000u);
}

TEST_F(SdlRendererTest, AFittedSpriteKeepsItsShapeCentredInItsRect) {
  // Twice as wide as high, drawn into a square: a band across the middle, the rest untouched.
  WriteSprite("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
    <rect width="20" height="10" fill="#000000"/></svg>)");
  auto renderer = Make();
  renderer->BeginFrame(kWhite);
  renderer->DrawSpriteFitted({"wide"}, {0, 0, 400, 400}, kWhite);
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(image.At(200, 90), kWhitePixel);
  EXPECT_EQ(image.At(200, 110), 0xFF000000u);
  EXPECT_EQ(image.At(5, 200), 0xFF000000u);
  EXPECT_EQ(image.At(200, 290), 0xFF000000u);
  EXPECT_EQ(image.At(200, 310), kWhitePixel);
}

TEST_F(SdlRendererTest, APngSpriteIsScaledToItsRect) {
  PixelImage two_by_one{2, 1, {0xFFFF0000, 0xFF0000FF}};
  ASSERT_EQ(two_by_one.WritePng(scratch_ / "sprites" / "pair.png"), "");
  auto renderer = Make();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"pair"}, {0, 0, 400, 100}, kWhite);
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(image.At(20, 50), 0xFFFF0000u);
  EXPECT_EQ(image.At(380, 50), 0xFF0000FFu);
  EXPECT_EQ(image.At(420, 50), kWhitePixel);
}

// ---- drawing only what changed ----

// One frame of a busy scene at time `t`: a picture in motion, a scaled PNG crossing other
// things, a tint whose alpha changes, a sprite whose size is animated, text typed out and then
// replaced, something that comes and goes, and once a new backdrop colour.
void DrawBusyFrame(SdlRenderer& renderer, int t) {
  const float f = static_cast<float>(t);
  renderer.BeginFrame(t == 7 ? Color{0.9f, 0.9f, 0.8f, 1} : kWhite);
  renderer.DrawSprite({"back"}, {0, 0, 1080, 1920}, kWhite);
  renderer.DrawSprite({"pair"}, {100 + 37 * f, 300, 400, 100}, kWhite);
  renderer.DrawSprite({"ball"}, {200 + 50 * f, 250 + 20 * f, 150, 150}, kWhite);
  const float size = 150 + (t % 4) * 13;  // a size in motion: drawn from the nearest made
  renderer.DrawSprite({"ball"}, {600, 1300, size, size}, {1, 0.5f, 0.5f, 1});
  renderer.FillRect({0, 800, 1080, 400}, {0, 0, 0, 0.1f * static_cast<float>(t % 5)});
  if (t % 2 == 0) renderer.FillRect({50 + 10 * f, 1500, 300, 80}, {0.2f, 0.6f, 0.2f, 1});
  TextStyle style = Style(48);
  style.color = {0.1f, 0.1f, 0.3f, t > 8 ? 0.5f : 1.f};
  style.visible_chars = t < 6 ? 3 * t : -1;
  renderer.DrawText(t < 10 ? "ボタンで箱を開け閉めできます。星がまたたきます。" : "Another line of text entirely",
                    {80, 820, 900, 300}, style);
  renderer.EndFrame();
}

class PartialRedrawTest : public SdlRendererTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PartialRedrawTest, EveryFrameDrawnOnlyWhereItChangedEqualsTheWholeFrameDrawn) {
  WriteSprite("back.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
    <defs><linearGradient id="g" x2="100%" y2="100%"><stop offset="0" stop-color="#336"/><stop offset="1" stop-color="#c93"/></linearGradient></defs>
    <rect width="10" height="10" fill="url(#g)"/></svg>)svg");
  WriteSprite("ball.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4.5" fill="#e33" fill-opacity="0.8"/></svg>)");
  ASSERT_EQ((PixelImage{2, 1, {0xFFFF0000, 0x800000FF}}).WritePng(scratch_ / "sprites" / "pair.png"), "");
  const auto [width, height] = GetParam();
  auto partial = Make(width, height);
  auto whole = Make(width, height);
  whole->SetPartialRedraw(false);
  for (int t = 0; t < 12; ++t) {
    DrawBusyFrame(*partial, t);
    DrawBusyFrame(*whole, t);
    const PixelImage a = Pixels(*partial), b = Pixels(*whole);
    size_t differing = 0;
    for (size_t i = 0; i < a.argb.size(); ++i) differing += a.argb[i] != b.argb[i];
    EXPECT_EQ(differing, 0u) << "frame " << t;
    if (t > 0 && t != 7 && t != 8) {  // the backdrop changes in 7 and back in 8: drawn whole
      EXPECT_LT(partial->redrawn_pixels(), whole->redrawn_pixels()) << "frame " << t;
    }
  }
}

TEST_P(PartialRedrawTest, AFrameThatIsTheLastWithMorePutInUnderItsTopEqualsTheWholeFrameDrawn) {
  WriteSprite("back.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
    <defs><linearGradient id="g" x2="100%" y2="100%"><stop offset="0" stop-color="#336"/><stop offset="1" stop-color="#c93"/></linearGradient></defs>
    <rect width="10" height="10" fill="url(#g)"/></svg>)svg");
  WriteSprite("ball.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4.5" fill="#e33" fill-opacity="0.8"/></svg>)");
  ASSERT_EQ((PixelImage{2, 1, {0xFFFF0000, 0x800000FF}}).WritePng(scratch_ / "sprites" / "pair.png"), "");
  const auto [width, height] = GetParam();
  auto partial = Make(width, height);
  auto whole = Make(width, height);
  whole->SetPartialRedraw(false);
  // A scene with a picture fading in, a loading overlay over it (a translucent fill, a scaled
  // picture crossing the canvas's edge and reaching under the banner, a line of text) and a panel on that, and a banner always
  // drawn last: each frame adds, takes away or changes one of them, or puts something in under
  // the banner while the fade goes on.
  struct Frame {
    float fade;
    int layers;  // 0 the scene, 1 with the overlay, 2 with the panel too
    bool has_banner;
  };
  const Frame frames[] = {{0.2f, 0, true}, {0.2f, 1, true}, {0.3f, 2, true}, {0.3f, 2, true}, {0.4f, 2, false},
                          {0.4f, 0, false}, {0.4f, 2, false}, {0.5f, 0, true}, {0.5f, 1, true}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    for (SdlRenderer* renderer : {partial.get(), whole.get()}) {
      renderer->BeginFrame(kWhite);
      renderer->DrawSprite({"back"}, {0, 0, 1080, 1920}, kWhite);
      renderer->DrawSprite({"ball"}, {700, 300, 333, 333}, {1, 1, 1, f.fade});
      if (f.layers >= 1) {
        renderer->FillRect({0, 0, 1080, 1920}, {0.3f, 0.2f, 0.1f, 0.35f});
        renderer->DrawSprite({"pair"}, {-50, 1600, 301, 301}, {1, 1, 1, 0.7f});
        renderer->DrawText("読み込み中", {100, 900, 880, 100}, Style(52));
      }
      if (f.layers >= 2) renderer->FillRect({200, 400, 680, 300}, {0.9f, 0.9f, 0.2f, 1});
      if (f.has_banner) {
        renderer->FillRect({0, 1770, 1080, 150}, {0.1f, 0.1f, 0.1f, 0.8f});
        renderer->DrawSprite({"pair"}, {900, 1780, 130, 130}, kWhite);
      }
      renderer->EndFrame();
    }
    const PixelImage a = Pixels(*partial), b = Pixels(*whole);
    size_t differing = 0;
    for (size_t p = 0; p < a.argb.size(); ++p) differing += a.argb[p] != b.argb[p];
    EXPECT_EQ(differing, 0u) << "frame " << i;
  }
}

// The canvas's own size, and a window of another shape, where the canvas is letterboxed and scaled.
INSTANTIATE_TEST_SUITE_P(Outputs, PartialRedrawTest,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{700, 1000}, std::pair{1200, 1400}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

TEST_F(SdlRendererTest, AFrameLikeTheLastIsNotDrawnAgainAndAMovingPictureRedrawsLittleMore) {
  WriteSprite("ball.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4.5" fill="#e33"/></svg>)");
  auto renderer = Make();
  auto frame = [&](float y) {
    renderer->BeginFrame(kWhite);
    renderer->FillRect({0, 0, 1080, 1920}, {0, 0, 0, 0.2f});
    renderer->DrawSprite({"ball"}, {440, y, 200, 200}, kWhite);
    renderer->EndFrame();
  };
  frame(800);
  EXPECT_EQ(renderer->redrawn_pixels(), 1080 * 1920);
  frame(800);
  EXPECT_EQ(renderer->redrawn_pixels(), 0);
  frame(804);
  EXPECT_EQ(renderer->redrawn_pixels(), 200 * 204);
}

TEST_F(SdlRendererTest, AMissingSpriteShowsAPatchAndTheFrameGoesOn) {
  auto renderer = Make();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"no/such/picture"}, {0, 0, 100, 100}, kWhite);
  renderer->FillRect({200, 0, 100, 100}, {0, 0, 1, 1});
  PixelImage image = Pixels(*renderer);
  EXPECT_NE(image.At(50, 50), kWhitePixel);
  EXPECT_EQ(image.At(250, 50), 0xFF0000FFu);
}

// ---- drawing cost: copies where nothing shows through, limits ----

TEST_F(SdlRendererTest, TranslucentFillsBlendLikeABlendedFillAndOpaqueOnesCover) {
  // Tall enough to take several strips and a part one, and running off the bottom of the output.
  const Rect rect{100, 1700, 500, 300};
  for (const float alpha : {0.1f, 0.35f, 0.5f, 0.75f, 1.0f}) {
    auto renderer = Make();
    renderer->BeginFrame({0, 0, 1, 1});
    renderer->FillRect(rect, {1, 0.5f, 0, alpha});
    PixelImage image = Pixels(*renderer);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{101, 1701}, {599, 1764}, {350, 1765}, {599, 1919}}) {
      const uint32_t pixel = image.At(x, y);
      EXPECT_NEAR(Red(pixel), 255 * alpha, 1.5) << "alpha " << alpha << " at " << x << "," << y;
      EXPECT_NEAR(Green(pixel), 128 * alpha, 1.5) << "alpha " << alpha << " at " << x << "," << y;
      EXPECT_NEAR(Blue(pixel), 255 * (1 - alpha), 1.5) << "alpha " << alpha << " at " << x << "," << y;
    }
    EXPECT_EQ(image.At(99, 1800), 0xFF0000FFu) << "alpha " << alpha;
    EXPECT_EQ(image.At(601, 1800), 0xFF0000FFu) << "alpha " << alpha;
    EXPECT_EQ(image.At(300, 1699), 0xFF0000FFu) << "alpha " << alpha;
  }
}

TEST_F(SdlRendererTest, APictureWithTransparencyStillShowsWhatIsUnderIt) {
  WriteSprite("solid.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#00ff00"/></svg>)");
  WriteSprite("holed.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="2" height="4" fill="#00ff00"/></svg>)");
  auto renderer = Make();
  for (int frame = 0; frame < 2; ++frame) {  // the second frame draws from the cache
    renderer->BeginFrame({1, 0, 0, 1});
    renderer->DrawSprite({"solid"}, {0, 0, 200, 200}, kWhite);
    renderer->DrawSprite({"solid"}, {200, 0, 200, 200}, {1, 1, 1, 0.5f});
    renderer->DrawSprite({"holed"}, {400, 0, 200, 200}, kWhite);
    PixelImage image = Pixels(*renderer);
    EXPECT_EQ(image.At(100, 100), 0xFF00FF00u) << "frame " << frame;
    EXPECT_NEAR(Red(image.At(300, 100)), 128, 1) << "frame " << frame;
    EXPECT_NEAR(Green(image.At(300, 100)), 128, 1) << "frame " << frame;
    EXPECT_EQ(image.At(450, 100), 0xFF00FF00u) << "frame " << frame;
    EXPECT_EQ(image.At(550, 100), 0xFFFF0000u) << "frame " << frame;
  }
}

TEST_F(SdlRendererTest, AHugeOrBrokenRectNeitherCrashesNorTakesGigabytes) {
  WriteSprite("white.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ffffff"/></svg>)");
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Rect rect;
    bool covers_the_canvas;
  };
  const Case cases[] = {
      {"40000 x 40000 around the canvas", {-20000, -20000, 40000, 40000}, true},
      {"1e30 wide", {-5e29f, 0, 1e30f, 1920}, true},
      {"infinite", {0, 0, inf, inf}, false},
      {"not a number", {nan, 0, 100, nan}, false},
  };
  auto renderer = Make();
  for (const Case& c : cases) {
    renderer->BeginFrame({0, 0, 0, 1});
    renderer->DrawSprite({"white"}, c.rect, kWhite);
    renderer->DrawSpriteFitted({"white"}, c.rect, kWhite);
    renderer->FillRect(c.rect, {1, 1, 1, 0.5f});
    PixelImage image = Pixels(*renderer);
    if (c.covers_the_canvas) {
      EXPECT_EQ(image.At(540, 960), kWhitePixel) << c.what;
    }
  }
}

// ---- preparing a loading scene's pictures ----

class PreparedSceneTest : public SdlRendererTest {
 protected:
  PreparedSceneTest() {
    WriteSprite("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ff0000"/></svg>)");
    WriteSprite("b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#0000ff"/></svg>)");
  }
  // A scene whose root shows "a" and holds a switched-off child showing "b".
  static std::unique_ptr<Scene> TwoPictures() {
    auto scene = std::make_unique<Scene>("S");
    auto root = std::make_unique<GameObject>("Root");
    root->position = {540, 960};
    root->size = {200, 100};
    root->AddComponent<Image>().sprite = {"a"};
    auto hidden = std::make_unique<GameObject>("Hidden");
    hidden->size = {300, 300};
    hidden->AddComponent<Image>().sprite = {"b"};
    hidden->SetActive(false);
    root->AdoptChild(std::move(hidden));
    scene->AddRoot(std::move(root));
    return scene;
  }
  // As the scene manager does: what the scene's graphics draw goes to the renderer's preloader.
  static void Prepare(SdlRenderer& renderer, const Scene& scene, bool is_waited_for) {
    DrawList draws;
    DrawSceneGraphics(scene, is_waited_for, draws);
    renderer.preloader()->PrepareScene(draws);
  }
  static size_t Prepared(SdlRenderer& renderer) {
    return static_cast<PicturePreloader&>(*renderer.preloader()).prepared_count();
  }
  // The scene activated and settled, then one frame showing "a", the hidden "b", a "c" picked by
  // code and a line of text.
  static void ShowEveryPictureOnce(SdlRenderer& renderer) {
    renderer.preloader()->SceneActivated();
    for (int i = 0; i < 40; ++i) {  // past the first frames, where "c" would be made on a thread
      renderer.BeginFrame(kWhite);
      renderer.EndFrame();
    }
    renderer.BeginFrame(kWhite);
    renderer.DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
    renderer.DrawSprite({"b"}, {390, 810, 300, 300}, kWhite);  // then hidden
    renderer.DrawSprite({"c"}, {0, 0, 100, 100}, kWhite);      // picked by code, then gone
    renderer.DrawText("ひとつめ", {0, 200, 800, 100}, Style(40));
    renderer.EndFrame();
  }
};

TEST_F(PreparedSceneTest, EveryPictureOfALoadingSceneIsMadeBeforeItsFirstFrameAndThenDrawnFromThere) {
  auto renderer = Make();
  auto scene = TwoPictures();
  Prepare(*renderer, *scene, false);
  EXPECT_EQ(Prepared(*renderer), 2u);  // the hidden one too: it may show later
  renderer->preloader()->SceneActivated();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->DrawSprite({"b"}, {390, 810, 300, 300}, kWhite);
  EXPECT_EQ(Prepared(*renderer), 0u);
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(image.At(540, 960), 0xFF0000FFu);
  EXPECT_EQ(image.At(400, 820), 0xFF0000FFu);
  renderer->EndFrame();
}

TEST_F(PreparedSceneTest, AFirstSceneThatIsWaitedForHasOnlyWhatItShowsMade) {
  auto renderer = Make();
  Prepare(*renderer, *TwoPictures(), true);
  EXPECT_EQ(Prepared(*renderer), 1u);
}

TEST_F(PreparedSceneTest, AFirstScenesPicturesMadeWhileItActivatesAreTakenReadyAndKnownAsItsOwn) {
  auto renderer = Make();
  auto& preloader = static_cast<PicturePreloader&>(*renderer->preloader());
  DrawList draws;
  DrawSceneGraphics(*TwoPictures(), true, draws);
  // As a run's start does: the scene activates at once, its pictures perhaps still on their way.
  preloader.PrepareFirstScene(draws);
  preloader.SceneActivated();
  const auto shown = PicturePreloader::KeyFor("a", true, {440, 910, 200, 100}, 1080, 1920);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(preloader.IsDrawnByActiveScene(*shown));
  EXPECT_EQ(preloader.prepared_count(), 1u);

  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  EXPECT_EQ(preloader.prepared_count(), 0u);  // taken, not made a second time
  EXPECT_EQ(Pixels(*renderer).At(540, 960), 0xFFFF0000u);
  renderer->EndFrame();
}

TEST_F(PreparedSceneTest, TheFirstFramesOwnPicturesAreMadeBesideTheScenesAndTakenReady) {
  auto renderer = Make();
  auto& preloader = static_cast<PicturePreloader&>(*renderer->preloader());
  DrawList scene_draws;
  DrawSceneGraphics(*TwoPictures(), true, scene_draws);  // "a" only: "b" is hidden
  preloader.PrepareFirstScene(scene_draws);
  preloader.SceneActivated();
  // The frame shows "b" too, as if the scene's start had switched it on.
  DrawList frame;
  frame.BeginFrame(kWhite);
  frame.DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  frame.DrawSprite({"b"}, {0, 0, 300, 300}, kWhite);
  renderer->PrepareFirstFrame(frame);
  EXPECT_EQ(preloader.prepared_count(), 2u);  // "a" made for the scene, "b" for the frame

  frame.ReplayOn(*renderer);
  EXPECT_EQ(preloader.prepared_count(), 0u);
  EXPECT_FALSE(renderer->WaitForLatePictures());
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(image.At(540, 960), 0xFFFF0000u);
  EXPECT_EQ(image.At(150, 150), 0xFF0000FFu);
  renderer->EndFrame();
}

TEST_F(PreparedSceneTest, APictureLeftOutOfAFrameAsStillBeingMadeIsShownOnceWaitedForAndTheFrameDrawnAgain) {
  auto renderer = Make();
  renderer->preloader()->SceneActivated();  // right after a scene change, a missing picture is made late
  auto draw = [&] {
    renderer->BeginFrame(kWhite);
    renderer->DrawSprite({"b"}, {0, 0, 300, 300}, kWhite);
  };
  draw();
  if (renderer->WaitForLatePictures()) draw();
  EXPECT_EQ(Pixels(*renderer).At(150, 150), 0xFF0000FFu);
  EXPECT_FALSE(renderer->WaitForLatePictures()) << "nothing is left out any more";
  renderer->EndFrame();
}

TEST_F(PreparedSceneTest, PicturesTheRendererHoldsAreNotMadeAgainButThoseOfALeftSceneAre) {
  auto renderer = Make();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->EndFrame();
  auto scene = TwoPictures();
  Prepare(*renderer, *scene, false);
  EXPECT_EQ(Prepared(*renderer), 1u);  // only "b"

  // A scene that does not show "a" becomes active: "a" is let go.
  Prepare(*renderer, Scene("Empty"), false);
  renderer->preloader()->SceneActivated();
  renderer->BeginFrame(kWhite);
  renderer->EndFrame();
  Prepare(*renderer, *scene, false);
  EXPECT_EQ(Prepared(*renderer), 2u);
}

TEST_F(PreparedSceneTest, PicturesOfTheLeftSceneAreLetGoBeforeTheNewScenesFirstFrameDrawsAndSharedOnesStay) {
  auto renderer = Make();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->DrawSprite({"b"}, {390, 810, 300, 300}, kWhite);
  renderer->EndFrame();
  // The new scene shows "a" where the old one did, and no "b".
  auto scene = std::make_unique<Scene>("S");
  auto root = std::make_unique<GameObject>("Root");
  root->position = {540, 960};
  root->size = {200, 100};
  root->AddComponent<Image>().sprite = {"a"};
  scene->AddRoot(std::move(root));
  Prepare(*renderer, *scene, false);
  EXPECT_EQ(Prepared(*renderer), 0u);
  renderer->preloader()->SceneActivated();
  renderer->BeginFrame(kWhite);
  Prepare(*renderer, *TwoPictures(), false);
  EXPECT_EQ(Prepared(*renderer), 1u);  // "b" is made again; "a" is still held
}

TEST_F(PreparedSceneTest, PicturesTheSceneOnScreenNeverTookGoWhenTheNextLoadPreparesUnlessItDrawsThemToo) {
  auto renderer = Make();
  Prepare(*renderer, *TwoPictures(), false);
  renderer->preloader()->SceneActivated();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);  // "b" stays hidden, prepared
  renderer->EndFrame();
  ASSERT_EQ(Prepared(*renderer), 1u);

  Prepare(*renderer, *TwoPictures(), false);  // draws "b" too: kept, not made again
  EXPECT_EQ(Prepared(*renderer), 1u);
  Prepare(*renderer, Scene("Empty"), false);
  EXPECT_EQ(Prepared(*renderer), 0u);
}

TEST_F(PreparedSceneTest, APictureTheActiveSceneHidAgainOutlivesTheCacheWhileAnUnknownOneDoesNot) {
  WriteSprite("c.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#00ff00"/></svg>)");
  auto renderer = Make();
  Prepare(*renderer, *TwoPictures(), false);
  renderer->preloader()->SceneActivated();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->DrawSprite({"b"}, {390, 810, 300, 300}, kWhite);  // shown once, then hidden
  renderer->DrawSprite({"c"}, {0, 0, 100, 100}, kWhite);      // not one of the scene's graphics
  renderer->EndFrame();
  for (int i = 0; i < 200; ++i) {
    renderer->BeginFrame(kWhite);
    renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
    renderer->EndFrame();
  }
  Prepare(*renderer, *TwoPictures(), false);
  EXPECT_EQ(Prepared(*renderer), 0u);  // "b" is still held
  auto with_c = TwoPictures();
  auto c = std::make_unique<GameObject>("C");
  c->position = {50, 50};
  c->size = {100, 100};
  c->AddComponent<Image>().sprite = {"c"};
  with_c->AddRoot(std::move(c));
  Prepare(*renderer, *with_c, false);
  EXPECT_EQ(Prepared(*renderer), 1u);  // "c" was let go
}

TEST_F(PreparedSceneTest, WhenTheNextLoadBeginsWhatTheSceneOnScreenNoLongerDrawsIsLetGoButItsHiddenGraphicsStay) {
  WriteSprite("c.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#00ff00"/></svg>)");
  auto renderer = Make();
  Prepare(*renderer, *TwoPictures(), false);
  ShowEveryPictureOnce(*renderer);
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->DrawText("ふたつめ", {0, 200, 800, 100}, Style(40));
  renderer->EndFrame();
  ASSERT_EQ(renderer->holdings().pictures, 3u);
  ASSERT_EQ(renderer->holdings().lines, 2u);

  Prepare(*renderer, Scene("Next"), false);
  renderer->BeginFrame(kWhite);  // a frame under the loading overlay
  EXPECT_EQ(renderer->holdings().pictures, 2u);  // "a" drawn last, "b" a graphic of the scene
  EXPECT_EQ(renderer->holdings().lines, 1u);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->DrawSprite({"b"}, {390, 810, 300, 300}, kWhite);
  EXPECT_EQ(Prepared(*renderer), 0u);  // neither was made again
  EXPECT_EQ(Pixels(*renderer).At(540, 960), 0xFF0000FFu);
  renderer->EndFrame();
}

TEST_F(PreparedSceneTest, PicturesAskedForAheadAreMadeInTheBackgroundAndALaterRequestLetsGoOfWhatItNoLongerAsks) {
  auto renderer = Make();
  auto& preloader = static_cast<PicturePreloader&>(*renderer->preloader());
  auto ahead = [&](std::vector<std::string> names) {
    DrawList draws;
    for (const std::string& name : names) draws.DrawSprite({name}, {440, 910, 200, 100}, kWhite);
    preloader.PrepareAhead(draws);
    preloader.WaitForAhead();
  };
  ahead({"a", "b"});
  EXPECT_EQ(Prepared(*renderer), 2u);
  ahead({"a"});  // "b" is no longer expected
  EXPECT_EQ(Prepared(*renderer), 1u);
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  EXPECT_EQ(Prepared(*renderer), 0u);  // drawn from what was made ahead
  EXPECT_EQ(Pixels(*renderer).At(540, 960), 0xFFFF0000u);
  renderer->EndFrame();
  ahead({"a"});  // held now: not made again
  EXPECT_EQ(Prepared(*renderer), 0u);
}

TEST_F(PreparedSceneTest, NothingIsMadeAheadForASceneThatIsBeingLeft) {
  auto renderer = Make();
  auto& preloader = static_cast<PicturePreloader&>(*renderer->preloader());
  Prepare(*renderer, Scene("Next"), false);  // the next scene is loading
  DrawList draws;
  draws.DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  preloader.PrepareAhead(draws);
  preloader.WaitForAhead();
  EXPECT_EQ(Prepared(*renderer), 0u);
  renderer->preloader()->SceneActivated();
  preloader.PrepareAhead(draws);
  preloader.WaitForAhead();
  EXPECT_EQ(Prepared(*renderer), 1u);
}

TEST_F(PreparedSceneTest, ALoadingScenesPicturesBecomeTexturesAFewAtATimeWhileItWaitsAndItsFirstFrameOnlyDraws) {
  auto renderer = Make();
  auto& preloader = static_cast<PicturePreloader&>(*renderer->preloader());
  EXPECT_TRUE(preloader.MakeReady(0)) << "nothing is loading";
  Prepare(*renderer, *TwoPictures(), false);
  ASSERT_EQ(Prepared(*renderer), 2u);
  EXPECT_FALSE(preloader.MakeReady(0)) << "one a call at least, and no more once the budget is spent";
  EXPECT_EQ(Prepared(*renderer), 1u);
  EXPECT_TRUE(preloader.MakeReady(0));
  EXPECT_EQ(Prepared(*renderer), 0u);
  EXPECT_EQ(renderer->holdings().pictures, 2u);
  // The scene on screen goes on for a while first: what the next one will draw is kept for it.
  for (int i = 0; i < 200; ++i) {
    renderer->BeginFrame(kWhite);
    renderer->EndFrame();
  }
  EXPECT_EQ(renderer->holdings().pictures, 2u);

  renderer->preloader()->SceneActivated();
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  renderer->DrawSprite({"b"}, {390, 810, 300, 300}, kWhite);
  PixelImage image = Pixels(*renderer);
  EXPECT_EQ(image.At(540, 960), 0xFF0000FFu);
  EXPECT_EQ(image.At(400, 820), 0xFF0000FFu);
  renderer->EndFrame();
  const SdlRenderer::FrameCosts costs = renderer->last_frame_costs();
  EXPECT_EQ(costs.prepared + costs.made, 0) << "no picture was made into a texture in the first frame";
}

TEST_F(PreparedSceneTest, APreloaderThatOutlivesItsRendererLeavesTheLoadingScenesPicturesPrepared) {
  auto renderer = Make();
  std::shared_ptr<ScenePreloader> preloader = renderer->preloader();
  Prepare(*renderer, *TwoPictures(), false);
  renderer.reset();
  EXPECT_TRUE(preloader->MakeReady(1000));
  EXPECT_EQ(static_cast<PicturePreloader&>(*preloader).prepared_count(), 2u);
}

TEST_F(PreparedSceneTest, PicturesPreparedForAnEarlierLoadAreDroppedWhenTheNextSceneActivates) {
  auto renderer = Make();
  auto scene = TwoPictures();
  Prepare(*renderer, *scene, false);
  Prepare(*renderer, Scene("Empty"), false);
  renderer->preloader()->SceneActivated();
  EXPECT_EQ(Prepared(*renderer), 0u);
}

TEST_F(PreparedSceneTest, WhenTheNextLoadIsAskedForWhatTheSceneOnScreenNeitherShowsNorDrewLatelyGoesEvenItsHiddenGraphics) {
  WriteSprite("c.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#00ff00"/></svg>)");
  WriteSprite("d.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ffff00"/></svg>)");
  auto renderer = Make();
  auto scene = TwoPictures();
  Prepare(*renderer, *scene, false);
  ShowEveryPictureOnce(*renderer);
  for (int i = 0; i < 60; ++i) {  // a second, in which only "d" shows, drawn by code
    renderer->BeginFrame(kWhite);
    renderer->DrawSprite({"d"}, {0, 0, 100, 100}, kWhite);
    renderer->EndFrame();
  }
  ASSERT_EQ(renderer->holdings().pictures, 4u);

  // In the step, before the loader's worker starts: "a" is shown (its graphic is on, though no
  // frame drew it lately), "d" was drawn lately.
  DrawList shown;
  DrawSceneGraphics(*scene, true, shown);
  renderer->preloader()->LoadRequested(shown);
  EXPECT_EQ(renderer->holdings().pictures, 2u);
  EXPECT_EQ(renderer->holdings().lines, 0u);
  renderer->BeginFrame(kWhite);
  renderer->DrawSprite({"a"}, {440, 910, 200, 100}, kWhite);
  EXPECT_EQ(Pixels(*renderer).At(540, 960), 0xFFFF0000u);
  EXPECT_EQ(Prepared(*renderer), 0u);
  renderer->EndFrame();
  EXPECT_EQ(renderer->holdings().pictures, 2u);  // not made again
  // A load outliving the renderer asks no renderer that is gone.
  std::shared_ptr<ScenePreloader> preloader = renderer->preloader();
  renderer.reset();
  preloader->LoadRequested(shown);
}

TEST_F(PreparedSceneTest, APictureTheSceneOnScreenNoLongerAsksForAheadGoesOnceItIsOffTheScreen) {
  WriteSprite("c.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#00ff00"/></svg>)");
  auto renderer = Make();
  auto& preloader = static_cast<PicturePreloader&>(*renderer->preloader());
  const Rect at{440, 910, 200, 100};
  auto ahead = [&](std::vector<std::string> names) {
    DrawList draws;
    for (const std::string& name : names) draws.DrawSprite({name}, at, kWhite);
    preloader.PrepareAhead(draws);
    preloader.WaitForAhead();
  };
  auto frame = [&](std::vector<std::string> names) {
    renderer->BeginFrame(kWhite);
    for (const std::string& name : names) renderer->DrawSprite({name}, at, kWhite);
    renderer->EndFrame();
    return renderer->holdings().pictures;
  };
  ahead({"a", "b"});
  EXPECT_EQ(frame({"a", "b", "c"}), 3u);  // "c" shown without being asked for ahead
  ahead({"a"});  // the scene has moved past "b", which is still on the screen
  EXPECT_EQ(frame({"a", "b"}), 3u);
  EXPECT_EQ(frame({"a"}), 3u);  // "b" was on the screen in the frame before
  EXPECT_EQ(frame({"a"}), 2u);  // then it goes; "a" is still asked for and "c" never was
  EXPECT_EQ(frame({"a", "c"}), 2u);
  ahead({"b"});  // "b" takes the place of "a" in the next frame
  EXPECT_EQ(frame({"b", "c"}), 2u);  // "a" went before the texture of "b" was made
}

TEST_F(SdlRendererTest, APictureThatStopsBeingDrawnKeepsOnlyTheLastOfTheSizesItMovedThrough) {
  WriteSprite("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="5" fill="#000000"/></svg>)");
  auto renderer = Make();
  auto frame = [&](std::optional<float> size) {
    renderer->BeginFrame(kWhite);
    if (size) renderer->DrawSprite({"dot"}, {100, 100, *size, *size}, kWhite);
    renderer->EndFrame();
    return renderer->HasStandIns();
  };
  for (float size : {400.f, 410.f, 420.f}) {
    // Each size is drawn from the one before until it is made on a thread of its own.
    for (int frames = 0; frame(size) && frames < 2000; ++frames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(renderer->holdings().pictures, 3u);
  for (int i = 0; i < 30; ++i) frame(420);
  EXPECT_EQ(renderer->holdings().pictures, 3u);  // while it shows, it may move through them again
  for (int i = 0; i < 30; ++i) frame(std::nullopt);
  EXPECT_EQ(renderer->holdings().pictures, 1u);
  EXPECT_FALSE(frame(420));  // and shows again at once
}

TEST_F(SdlRendererTest, ALineTypedOutPartWayGoesWithTheNextLetterAndAWholeLineHalfASecondAfterItLastShows) {
  auto renderer = Make();
  auto frame = [&](std::optional<int> visible_chars) {
    renderer->BeginFrame(kWhite);
    if (visible_chars) {
      TextStyle style = Style(40);
      style.visible_chars = *visible_chars;
      renderer->DrawText("ひとつめの行", {0, 200, 800, 100}, style);
    }
    renderer->EndFrame();
    return renderer->holdings().lines;
  };
  EXPECT_EQ(frame(1), 1u);
  EXPECT_EQ(frame(2), 1u);  // "ひ" went once "ひと" showed
  EXPECT_EQ(frame(3), 1u);
  EXPECT_EQ(frame(-1), 1u);  // the whole line
  EXPECT_EQ(frame(std::nullopt), 1u);
  for (int i = 0; i < 20; ++i) frame(std::nullopt);
  EXPECT_EQ(frame(-1), 1u);  // shown again soon, it was still there
  for (int i = 0; i < 40; ++i) frame(std::nullopt);
  EXPECT_EQ(renderer->holdings().lines, 0u);
}

}  // namespace
}  // namespace pb
