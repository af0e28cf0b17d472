/*
 * Keeps the list of possessed item ids and shows it as a row of slot objects under one parent.
 * GetItem and UseItem edit get_items and then call SetItemView, which rebuilds the whole row, so
 * the slots are derived from the list and hold no state of their own that must be carried over.
 * SetHeldItem works on the stage's use_item instead; UseItem does not touch it, so a caller that
 * consumes a held item has to empty the hand itself.
 */
#include "stage_objects/item_list_controller.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "stage/stage_controller.h"
#include "services/game_services.h"
#include "stage_objects/item_view.h"

namespace pb {

void ItemListController::Describe(TypeInfo<ItemListController>& t) {
  t.Field("item_sprites", &ItemListController::item_sprites)
      .Field("item_explains", &ItemListController::item_explains)
      .Field("itemlist_parent", &ItemListController::itemlist_parent)
      .Field("item_prefab", &ItemListController::item_prefab)
      .Field("slot_step", &ItemListController::slot_step)
      .State("get_items", &ItemListController::PossessedItems);
}

void ItemListController::GetItem(int i) {
  get_items.push_back(i);
  SetItemView();
}

std::vector<int> ItemListController::PossessedItems() const {
  std::vector<int> items = get_items;
  // Sorts a copy, because the order of get_items decides where the slots sit.
  std::sort(items.begin(), items.end());
  return items;
}

bool ItemListController::HaveItem(int i) const {
  return std::find(get_items.begin(), get_items.end(), i) != get_items.end();
}

void ItemListController::UseItem(int i) {
  auto it = std::find(get_items.begin(), get_items.end(), i);
  // Erases one copy: using 2 from {2, 5, 2} leaves {5, 2}.
  if (it != get_items.end()) get_items.erase(it);
  SetItemView();
}

void ItemListController::SetItemView() {
  GameObject* parent = itemlist_parent.Get();
  const GameObject* slot_template = item_prefab.Get();
  if (!parent) ThrowDataError(*this, "itemlist_parent names no object");
  if (!slot_template) ThrowDataError(*this, "item_prefab names no object");
  // Checks the ids before the old row is destroyed, and makes id - 1 a valid index below.
  for (int id : get_items)
    if (id < 1 || static_cast<size_t>(id) > item_sprites.size())
      ThrowDataError(*this, "item " + std::to_string(id) + " has no picture (item_sprites has " +
                                     std::to_string(item_sprites.size()) + " entries)");

  engine().trace().Emit("inventory", {{"items", get_items}});

  // The old slots go at the end of the frame; they no longer take the pointer from now on.
  for (const auto& child : parent->children())
    if (!child->is_pending_destroy()) engine().Destroy(*child);

  // A template 80 wide at scale 0.5 gives a step of 40, so slot 2 sits 80 to the right of slot 0.
  const float step = slot_step != 0 ? slot_step : slot_template->size.x * slot_template->scale.x;
  for (size_t k = 0; k < get_items.size(); ++k) {
    const int id = get_items[k];
    GameObject& slot = engine().Instantiate(*slot_template, parent);
    slot.position = {slot_template->position.x + step * static_cast<float>(k), slot_template->position.y};
    if (Image* image = slot.GetComponent<Image>()) image->sprite = item_sprites[id - 1];
    if (ItemView* view = slot.GetComponent<ItemView>()) view->SetItemId(id);
    // The template is kept switched off, so the copy is switched on once it has its picture and
    // id.
    slot.SetActive(true);
  }
}

void SetHeldItem(StageController& stage, int id) {
  // Returning here keeps the trace to real changes.
  if (stage.use_item == id) return;
  stage.use_item = id;
  stage.engine().trace().Emit("item_held", {{"id", id}});
}

}  // namespace pb
