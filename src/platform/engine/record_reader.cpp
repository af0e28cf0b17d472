#include "platform/engine/record_reader.h"

#include "platform/engine/type_registry.h"

namespace pb {

GameObject* DataFileContext::ResolveObject(const std::string& reference) {
  throw LoadError("the object reference " + nlohmann::json(reference).dump() + " means nothing outside a scene");
}

const TypeRegistry& DataFileContext::registry() {
  // A data file names no component types.
  static const TypeRegistry kNone;
  return kNone;
}

}  // namespace pb
