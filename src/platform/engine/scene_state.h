#pragma once
// A hash of what decides a scene's future: for every object in tree order, its name, its own active
// flag and its children; for every registered component, its state fields (type_info.h). Two
// states with the same hash are the same state to the solver. Objects whose destruction is pending
// count as gone. Positions, timers and what widgets show are not part of it, nor are objects that
// only show what others keep (Component::IsViewOfState), though they count among their siblings.
#include <cstdint>

namespace pb {

class Scene;
class GameObject;
class TypeRegistry;

uint64_t HashSceneState(const Scene& scene, const TypeRegistry& registry);
uint64_t HashObjectState(const GameObject& object, const TypeRegistry& registry);

}  // namespace pb
