/*
 * Checks the entry lists once at start, then draws the pages and the viewer from two positions,
 * now_stage_list and gallery_num. The operations that page or open an entry change a position
 * first, and SetStageList or GallerySet then redraws from it. The cleared stages are read from the
 * save again at each page redraw and each viewer step, and IsOpen judges from them which buttons
 * respond and which entries the viewer passes over. Scene data that breaks the rules ends in
 * ThrowDataError.
 */
#include "menus/gallery_controller.h"

#include <charconv>

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "services/game_save.h"

namespace pb {

namespace {

// The stage number a condition names, or nothing when it is not decimal digits that fit an int.
std::optional<int> ConditionStage(const std::string& condition) {
  int value = 0;
  const char* end = condition.data() + condition.size();
  auto [ptr, ec] = std::from_chars(condition.data(), end, value);
  // from_chars takes a leading minus and stops quietly at the first character it cannot use, so
  // both cases are ruled out here: "-3" and "7a" give nothing, while "07" gives 7. A number too
  // large for an int sets ec.
  if (condition.empty() || condition[0] == '-' || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

void GalleryController::Describe(TypeInfo<GalleryController>& t) {
  t.Field("stage_images", &GalleryController::stage_images)
      .Field("stage_conditions", &GalleryController::stage_conditions)
      .Field("stages_parent", &GalleryController::stages_parent)
      .Field("stage_text", &GalleryController::stage_text)
      .Field("manga", &GalleryController::manga)
      .Field("gallery_dialog", &GalleryController::gallery_dialog)
      .Field("gallery_image", &GalleryController::gallery_image)
      .Field("gallery_text", &GalleryController::gallery_text)
      .Operation("StageMove", &GalleryController::StageMove)
      .Operation("GalleryOpen", &GalleryController::GalleryOpen)
      .Operation("GalleryMove", &GalleryController::GalleryMove)
      .Operation("GoTitle", &GalleryController::GoTitle)
      .Operation("SetStageList", &GalleryController::SetStageList)
      .Operation("GallerySet", &GalleryController::GallerySet);
}

void GalleryController::OnStart() {
  CheckConditions();
  PlayMusic(*this, kMenuBgm);
  now_stage_list = 0;
  SetStageList();
}

void GalleryController::CheckConditions() const {
  // IsOpen treats an entry without a condition as closed, so the lengths must match exactly; two
  // empty lists pass.
  if (stage_conditions.size() != stage_images.size())
    ThrowDataError(*this, "stage_conditions has " + std::to_string(stage_conditions.size()) + " entries, stage_images " +
                                  std::to_string(stage_images.size()) + "; they need one each per entry");
  for (size_t n = 0; n < stage_conditions.size(); ++n)
    if (!ConditionStage(stage_conditions[n]))
      ThrowDataError(*this, "stage_conditions[" + std::to_string(n) + "] is \"" + stage_conditions[n] +
                                    "\"; expected \"0\" (always open) or a stage number such as \"7\"");
}

bool GalleryController::IsOpen(int n, const std::vector<int>& cleared) const {
  if (n < 0 || static_cast<size_t>(n) >= stage_conditions.size()) return false;
  const std::string& condition = stage_conditions[n];
  // Compared as text, before any parsing: "00" is not this case and would need a stage 0 in the
  // cleared list.
  if (condition == "0") return true;
  std::optional<int> stage = ConditionStage(condition);
  return stage && Contains(cleared, *stage);
}

size_t GalleryController::ButtonCount() const {
  if (!stages_parent) ThrowDataError(*this, "stages_parent is not set");
  // PageCount divides by this number, so zero must not get through.
  if (stages_parent->ChildCount() == 0) ThrowDataError(*this, "stages_parent has no entry buttons");
  return stages_parent->ChildCount();
}

// One page more than the full pages, so an exact multiple of the page size ends on an empty page.
int GalleryController::PageCount() const { return EntryCount() / static_cast<int>(ButtonCount()) + 1; }

void GalleryController::SetStageList() {
  if (stage_text) stage_text->text = std::to_string(now_stage_list + 1) + "/" + std::to_string(PageCount());
  std::vector<int> cleared = LoadIntArrayOr(engine().save(), save_keys::kClearStage);
  for (size_t i = 0; i < ButtonCount(); ++i) {
    GameObject& child = *stages_parent->Child(i);
    // On page 2 (the third), button 3 shows entry 2 * 6 + 3 = 15. The loop and PageCount go by the
    // number of children, so the two agree when stages_parent has six.
    int n = now_stage_list * kEntriesPerPage + static_cast<int>(i);
    if (n >= EntryCount()) {
      child.SetActive(false);
      continue;
    }
    // Brings back buttons that a short page hid: with 8 entries, page 1 hides buttons 2 to 5, and
    // page 0 needs them again.
    child.SetActive(true);
    Image* picture = child.GetComponent<Image>();
    Text* label = child.GetComponentInChildren<Text>(true);
    Button* button = child.GetComponent<Button>();
    if (!picture || !label || !button)
      ThrowDataError(*this, "entry button \"" + child.Path() + "\" needs an Image, a Text and a Button");
    picture->sprite = stage_images[n];
    label->text.clear();
    // A closed entry still gets its picture and stays visible; only its button stops responding.
    button->interactable = IsOpen(n, cleared);
  }
  engine().trace().Emit("page", {{"scene", game_object().scene() ? game_object().scene()->name() : ""}, {"page", now_stage_list + 1}});
}

void GalleryController::StageMove(int i) {
  int target = now_stage_list + i;
  // With 8 entries and six buttons there are two pages, so targets 0 and 1 pass and 2 is refused.
  if (target < 0 || target + 1 > PageCount()) return;
  now_stage_list = target;
  SetStageList();
}

void GalleryController::GalleryOpen(int num) {
  gallery_num = now_stage_list * kEntriesPerPage + num - 1;
  // Only the range is checked here. That the entry is open rests on SetStageList having disabled
  // the buttons of closed entries.
  if (gallery_num < 0 || gallery_num >= EntryCount())
    ThrowDataError(*this, "GalleryOpen(" + std::to_string(num) + ") on page " + std::to_string(now_stage_list + 1) +
                                  " names entry " + std::to_string(gallery_num) + ", but there are " + std::to_string(EntryCount()));
  if (gallery_dialog) gallery_dialog->SetActive(true);
  GallerySet();
}

void GalleryController::GallerySet() {
  // Makes the three fixed indexes below valid; a handle that is present but unset is simply
  // skipped.
  if (manga.size() <= kSecondLayout) ThrowDataError(*this, "manga needs 3 objects (picture viewer, layout of entry 0, layout of entry 1)");
  // Everything goes off first, so the layout of the entry shown before cannot stay on beside the
  // new one.
  for (auto& m : manga)
    if (m) m->SetActive(false);
  if (gallery_num == 0) {
    if (manga[kFirstLayout]) manga[kFirstLayout]->SetActive(true);
  } else if (gallery_num == 1) {
    if (manga[kSecondLayout]) manga[kSecondLayout]->SetActive(true);
  } else {
    if (manga[kPictureViewer]) manga[kPictureViewer]->SetActive(true);
    if (gallery_image && gallery_num >= 0 && gallery_num < EntryCount()) gallery_image->sprite = stage_images[gallery_num];
  }
  if (gallery_text) gallery_text->text = std::to_string(gallery_num + 1) + "/" + std::to_string(EntryCount());
  engine().trace().Emit("gallery_open", {{"entry", gallery_num}});
}

// An overshoot lands on the opposite end whatever its size: of 8 entries, 7 + 1 gives 0 and 0 - 1
// gives 7.
int GalleryController::Step(int from, int step) const {
  int next = from + step;
  if (next < 0) next = EntryCount() - 1;
  else if (next >= EntryCount()) next = 0;
  return next;
}

void GalleryController::GalleryMove(int num) {
  if (EntryCount() == 0) return;
  int start = gallery_num;
  // Moves at least once before testing. With 5 entries of which 0 and 3 are open, a step of +1
  // from 3 tries 4, finds it closed, wraps to 0 and stops there.
  gallery_num = Step(gallery_num, num);
  std::vector<int> cleared = LoadIntArrayOr(engine().save(), save_keys::kClearStage);
  // The viewer opens only on an open entry, so the search ends at the latest on the entry it
  // started from; the bound keeps a viewer opened by other means from searching forever.
  for (int tries = 0; !IsOpen(gallery_num, cleared) && tries < EntryCount(); ++tries) gallery_num = Step(gallery_num, num);
  // When no open entry turned up, the viewer goes back to where it was.
  if (!IsOpen(gallery_num, cleared)) gallery_num = start;
  GallerySet();
}

void GalleryController::GoTitle() { GoSceneFrom(*this, "Bonus"); }

}  // namespace pb
