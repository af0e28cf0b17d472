#pragma once
// The draw list of one frame, recorded from the engine (pictures resolved to their files), so that
// a bare SDL2 program can replay exactly what the game drew.
#include <string>
#include <variant>
#include <vector>

#include "platform/base/resources.h"
#include "platform/render/renderer.h"

namespace pb_bench {

struct SpriteDraw {
  std::string file;
  pb::Rect rect;
  pb::Color tint;
};
struct FillDraw {
  pb::Rect rect;
  pb::Color color;
};
struct TextDraw {
  std::string text;
  pb::Rect box;
  pb::TextStyle style;
};
using Draw = std::variant<SpriteDraw, FillDraw, TextDraw>;

class RecordingRenderer : public pb::Renderer {
 public:
  explicit RecordingRenderer(const pb::Resources& resources) : resources_(resources) {}
  std::vector<Draw> draws;
  void BeginFrame(pb::Color) override { draws.clear(); }
  void DrawSprite(const pb::SpriteRef& sprite, pb::Rect dst, pb::Color tint) override {
    if (auto file = resources_.FindSprite(sprite.name)) draws.push_back(SpriteDraw{file->string(), dst, tint});
  }
  void FillRect(pb::Rect dst, pb::Color color) override { draws.push_back(FillDraw{dst, color}); }
  void DrawText(const std::string& text, pb::Rect box, const pb::TextStyle& style) override {
    draws.push_back(TextDraw{text, box, style});
  }
  void EndFrame() override {}
  void SetTextLanguage(std::string) override {}

 private:
  const pb::Resources& resources_;
};

}  // namespace pb_bench
