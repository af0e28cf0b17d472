// The drawing pass: what is drawn, and in which order.
#include "platform/engine/draw_frame.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace pb {
namespace {

// Records each draw by its sprite name, or its text.
class RecordingRenderer : public Renderer {
 public:
  // Holds the draws in call order; the tests compare the whole list, so an extra, missing or
  // misplaced draw fails them.
  std::vector<std::string> draws;
  void BeginFrame(Color) override {}
  void DrawSprite(const SpriteRef& sprite, Rect, Color) override { draws.push_back(sprite.name); }
  void FillRect(Rect, Color) override { draws.push_back("fill"); }
  void DrawText(const std::string& text, Rect, const TextStyle&) override { draws.push_back(text); }
  void EndFrame() override {}
  void SetTextLanguage(std::string) override {}
};

class DrawFrameTest : public EngineFixture {
 protected:
  // Draws with a fresh renderer on each call, so a second call in one test returns that frame's
  // draws alone.
  std::vector<std::string> Drawn() {
    RecordingRenderer renderer;
    DrawFrame(*engine_, renderer);
    return renderer.draws;
  }
};

TEST_F(DrawFrameTest, ObjectsDrawParentFirstThenChildrenInSiblingOrderAndRootsBySortOrder) {
  WriteContent("scenes/S.json", R"({"objects": [
    {"name": "Popup", "sort_order": 5, "components": [{"type": "Image", "sprite": "popup"}]},
    {"name": "Canvas", "components": [{"type": "Image", "sprite": "back"}], "children": [
      {"name": "A", "components": [{"type": "Image", "sprite": "a"}, {"type": "Text", "text": "a label"}],
       "children": [{"name": "A1", "components": [{"type": "Image", "sprite": "a1"}]}]},
      {"name": "Off", "active": false, "components": [{"type": "Image", "sprite": "off"}],
       "children": [{"name": "Under", "components": [{"type": "Image", "sprite": "under off"}]}]},
      {"name": "Hidden", "components": [{"type": "Image", "sprite": "hidden", "enabled": false}],
       "children": [{"name": "Shown", "components": [{"type": "Image", "sprite": "shown"}]}]},
      {"name": "B", "components": [{"type": "Image", "sprite": "b"}]}
    ]}
  ]})");
  LoadScene("S");
  // Popup comes first in the file but last here, as its sort order of 5 is above Canvas's. An
  // inactive object takes its whole subtree out, so "under off" is missing too, while a disabled
  // Image hides only itself and the child "shown" is still drawn.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"back", "a", "a label", "a1", "shown", "b", "popup"}));

  // The sibling order becomes Off, Hidden, B, A. A takes its label and its child A1 along, so all
  // three move behind "b" but stay ahead of the popup.
  Find("Canvas/A").SetAsLastSibling();
  Find("Canvas/Off").SetActive(true);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"back", "off", "under off", "shown", "b", "a", "a label", "a1", "popup"}));
}

}  // namespace
}  // namespace pb
