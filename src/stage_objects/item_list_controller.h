#pragma once
// ItemListController: the stage's inventory, on the object tagged "GameController". It holds the
// ids of the items picked up in this attempt (in the order obtained, duplicates allowed) and
// rebuilds the row of slots whenever the list changes. Item k shows item_sprites[k-1] and explains
// itself with item_explains[k-1]. Nothing of it is saved.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class StageController;

class ItemListController : public Component {
 public:
  std::vector<SpriteRef> item_sprites;    // picture of item k at k-1
  std::vector<std::string> item_explains; // Japanese explanation of item k at k-1
  Handle<GameObject> itemlist_parent;     // the slots' container; its children are the slots, in order
  // One slot, kept switched off in the scene outside itemlist_parent: an Image at its root (it gets
  // the item's picture), an ItemView, and as first child the selection mark (off). Its position is
  // that of the first slot, relative to itemlist_parent.
  Handle<GameObject> item_prefab;
  // The engine has no layout groups, so the row is laid out here: slot k (from 0) sits k times this
  // many canvas pixels right of the first. 0: the template's width.
  float slot_step = 0;
  std::vector<int> get_items;             // the ids possessed, in the order obtained

  static void Describe(TypeInfo<ItemListController>& t);

  void GetItem(int i);
  bool HaveItem(int i) const;
  // The items possessed, smallest id first: the order of obtaining only decides the slots' places.
  std::vector<int> PossessedItems() const;
  // Removes the first copy of `i` (nothing when there is none), then rebuilds.
  void UseItem(int i);
  // Replaces every child of itemlist_parent by one slot per entry of get_items. The held item is
  // left as it is, and no new slot is marked.
  void SetItemView();
};

// Writes StageController.use_item (0 for nothing held) and reports a change in the trace
// ("item_held" {id}).
void SetHeldItem(StageController& stage, int id);

}  // namespace pb
