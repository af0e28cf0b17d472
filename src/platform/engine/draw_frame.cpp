/*
 * Walks object trees depth first and turns their graphics into renderer calls. A frame takes two
 * passes over the roots, one that fits panels to their measured text and one that draws; a scene's
 * graphics take a single pass that fits nothing.
 */
#include "platform/engine/draw_frame.h"

#include "platform/engine/graphic.h"
#include "platform/engine/grow_to_text.h"
#include "platform/engine/scene.h"
#include "platform/engine/text.h"

namespace pb {

namespace {
// Panels that follow their text's height are sized first, so a panel and everything on it are
// drawn at the size of this frame's text.
void FitTree(GameObject& object, Renderer& renderer) {
  if (!object.is_active_self() || object.is_pending_destroy()) return;
  for (const auto& component : object.components()) {
    auto* grow = dynamic_cast<GrowToText*>(component.get());
    // Null both for a component of another type and for a GrowToText whose text reference yields
    // nothing.
    const Text* text = grow ? grow->text.Get() : nullptr;
    if (!text) continue;
    const TextStyle style = text->Style();
    // Empty text gets height 0 without being measured; other text is measured at its inner width.
    grow->Fit(text->text.empty() ? 0.f : renderer.TextHeight(text->text, text->InnerRect().w, style));
  }
  for (const auto& child : object.children()) FitTree(*child, renderer);
}

void DrawTree(const GameObject& object, Renderer& renderer) {
  if (!object.is_active_self() || object.is_pending_destroy()) return;
  for (const auto& component : object.components())
    if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && graphic->enabled)
      graphic->Draw(renderer);
  for (const auto& child : object.children()) DrawTree(*child, renderer);
}

// Unlike DrawTree, this does not check for pending destruction, and without `is_shown_only` it
// also descends into switched-off objects.
void DrawGraphics(const GameObject& object, bool is_shown_only, Renderer& out) {
  if (is_shown_only && !object.is_active_self()) return;
  for (const auto& component : object.components())
    if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && (graphic->enabled || !is_shown_only))
      graphic->Draw(out);
  for (const auto& child : object.children()) DrawGraphics(*child, is_shown_only, out);
}
}  // namespace

void DrawFrame(Engine& engine, Renderer& renderer) {
  for (GameObject* root : engine.RootsInDrawOrder()) FitTree(*root, renderer);
  for (GameObject* root : engine.RootsInDrawOrder()) DrawTree(*root, renderer);
}

void DrawSceneGraphics(const Scene& scene, bool is_shown_only, Renderer& out) {
  // Roots go in the scene's own order, not by sort order as in DrawFrame.
  for (const auto& root : scene.roots()) DrawGraphics(*root, is_shown_only, out);
}

}  // namespace pb
