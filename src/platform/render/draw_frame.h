#pragma once
// The drawing pass of a frame: every loaded scene's objects, in drawing order.
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"

namespace pb {

// Walks Engine::RootsInDrawOrder() depth first (an object, then its children in sibling order),
// skips every object whose own flag is off together with everything under it, and calls Draw of
// each Graphic whose `enabled` is set, in component order. Later draws cover earlier ones, the
// same order in which Engine::HitTest finds the top-most object. Before that, every active
// GrowToText is fitted to its text as this renderer lays it out. Does not begin or end the frame.
void DrawFrame(Engine& engine, Renderer& renderer);

}  // namespace pb
