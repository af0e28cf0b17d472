#pragma once
// Copies of objects and everything under them, made through the type registry. Each copied
// component is made anew by its type's descriptor and then given the value of every field the type
// describes, once all the copies exist, so that a reference to any of the originals' objects or
// components points to its copy; references to anything else are kept as they are. The copies are
// attached to no engine, and no hook runs: whoever adopts them delivers the activation.
//
// What a component keeps beyond its described fields is not copied: the copy has it as its type's
// constructor left it. A copy of objects that no hook has run on (a scene as built) is therefore
// the same as the original, field for field.
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/game_object.h"

namespace pb {

class TypeRegistry;

// One copy per original, in order, with one map of references across all of them. Throws
// std::logic_error for a component of an unregistered type.
std::vector<std::unique_ptr<GameObject>> CopyObjects(std::span<const GameObject* const> originals,
                                                     const TypeRegistry& registry);

}  // namespace pb
