#pragma once
// A hash of what decides a scene's future: for every object in tree order, its name, its own active
// flag and its children; for every registered component, its state fields (type_info.h). Two
// states with the same hash are the same state to the solver. Objects whose destruction is pending
// count as gone. Positions and what widgets show are not part of it, nor are objects that only show
// what others keep (Component::IsViewOfState), though they count among their siblings.
//
// Timers are part of it only when asked for (`with_timers`): the components' Timer fields and the
// stage clock's waits of the active scene's sequences, each by its owner and the time it has left.
#include <cstdint>

namespace pb {

class Engine;
class Scene;
class GameObject;
class TypeRegistry;

uint64_t HashSceneState(const Scene& scene, const TypeRegistry& registry, bool with_timers = false);
uint64_t HashObjectState(const GameObject& object, const TypeRegistry& registry, bool with_timers = false);
// The waits of the active scene's sequences on the stage clock, in no particular order: two
// sequences started in either order are the same state.
uint64_t HashStageClockWaits(const Engine& engine);

}  // namespace pb
