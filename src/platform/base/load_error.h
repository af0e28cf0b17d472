#pragma once
// LoadError: content that cannot be loaded (a scene, a prefab, a field, a table, the settings).
#include <stdexcept>

namespace pb {

// The message names the file, the object and the field, e.g.
// `scenes/Stage1.json: object "Canvas/Panel": Image.sprite: expected a string, got 3`.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pb
