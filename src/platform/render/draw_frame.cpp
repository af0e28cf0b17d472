/*
 * Draws the object trees by recursion: DrawFrame hands each root to DrawTree, which picks out the
 * drawable components with a dynamic_cast to Graphic.
 */
#include "platform/render/draw_frame.h"

#include "platform/engine/graphic.h"

namespace pb {

namespace {
void DrawTree(const GameObject& object, Renderer& renderer) {
  // Returning before the child loop drops the whole subtree, also for an object that awaits
  // destruction but is still in the tree.
  if (!object.is_active_self() || object.is_pending_destroy()) return;
  for (const auto& component : object.components())
    if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && graphic->enabled)
      graphic->Draw(renderer);
  for (const auto& child : object.children()) DrawTree(*child, renderer);
}
}  // namespace

void DrawFrame(Engine& engine, Renderer& renderer) {
  for (GameObject* root : engine.RootsInDrawOrder()) DrawTree(*root, renderer);
}

}  // namespace pb
