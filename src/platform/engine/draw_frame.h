#pragma once
// The engine's drawing pass: what its scenes' graphics draw, in drawing order, handed to a renderer
// (a DrawList that the frame's renderer replays, or the renderer itself). The renderer knows
// nothing of objects; this walk is the one place that turns the tree into drawing calls.
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"

namespace pb {

class Scene;

// Walks Engine::RootsInDrawOrder() depth first (an object, then its children in sibling order),
// skips every object whose own flag is off together with everything under it, and calls Draw of
// each Graphic whose `enabled` is set, in component order. Later draws cover earlier ones, the
// same order in which Engine::HitTest finds the top-most object. Before that, every active
// GrowToText is fitted to its text as `renderer` lays it out. Does not begin or end the frame.
void DrawFrame(Engine& engine, Renderer& renderer);

// What the graphics of `scene` would draw, into `out`, for getting its pictures ready before it is
// shown: with `is_shown_only` only what the first frame draws (objects and graphics switched on),
// else every graphic, on or off (what is hidden now may be shown later). Reads the scene's objects
// only, so it may run on the loader's worker while the scene is not yet active.
void DrawSceneGraphics(const Scene& scene, bool is_shown_only, Renderer& out);

}  // namespace pb
