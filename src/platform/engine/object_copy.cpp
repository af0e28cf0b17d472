/*
 * Copies object trees in two passes that share one Copier. CopyTree walks down from an original,
 * makes bare objects and components, and enters old and new addresses in `map` and `pairs`;
 * CopyFields then goes through `pairs` and fills in the values with the help of the map.
 * CopyObjects finishes the trees of all the originals before the first field is copied.
 */
#include "platform/engine/object_copy.h"

#include <functional>
#include <stdexcept>

#include "platform/engine/type_registry.h"

namespace pb {

namespace {

struct Copier {
  const TypeRegistry& registry;
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;

  // The object alone, with new components whose fields wait for CopyFields.
  std::unique_ptr<GameObject> CopyObject(const GameObject& original) {
    auto copy = std::make_unique<GameObject>(original.name());
    copy->set_tag(original.tag());
    copy->position = original.position;
    copy->size = original.size;
    copy->scale = original.scale;
    copy->sort_order = original.sort_order;
    if (!original.is_active_self()) copy->SetActive(false);  // not attached: no hooks
    copy->Reserve(original.children().size(), original.components().size());
    map.Add(&original, copy.get());
    for (const auto& c : original.components()) {
      const TypeDescriptor* d = registry.FindFor(*c);
      // Throwing here leaves nothing behind: the partial trees are held by unique_ptrs and go with
      // them.
      if (!d) throw std::logic_error("a component of an unregistered type cannot be copied (" + original.Path() + ")");
      Component& added = copy->AddComponent(registry.Create(*d));
      map.Add(c.get(), &added);
      pairs.emplace_back(c.get(), &added);
    }
    return copy;
  }

  std::unique_ptr<GameObject> CopyTree(const GameObject& original) {
    auto copy = CopyObject(original);
    for (const auto& child : original.children()) copy->AdoptChild(CopyTree(*child));
    return copy;
  }

  void CopyFields() {
    // Sealing stands between the last Add and the first field copy, so no object or component may
    // be added to the map after this.
    map.Seal();
    for (auto& [src, dst] : pairs)
      for (const auto& field : registry.FindFor(*src)->fields) field.copy(*src, *dst, map);
  }
};

}  // namespace

std::vector<std::unique_ptr<GameObject>> CopyObjects(std::span<const GameObject* const> originals,
                                                     const TypeRegistry& registry) {
  Copier copier{registry, {}, {}};
  size_t objects = 0, components = 0;
  std::function<void(const GameObject&)> count = [&](const GameObject& o) {
    ++objects;
    components += o.components().size();
    for (const auto& child : o.children()) count(*child);
  };
  for (const GameObject* original : originals) count(*original);
  copier.map.Reserve(objects, components);
  // The count is exact, since CopyObject adds one pair per component.
  copier.pairs.reserve(components);
  std::vector<std::unique_ptr<GameObject>> copies;
  copies.reserve(originals.size());
  for (const GameObject* original : originals) copies.push_back(copier.CopyTree(*original));
  copier.CopyFields();
  return copies;
}

}  // namespace pb
