/*
 * Turns an object into a button whose taps step through dialogue and end in an item and object
 * switches. OnCreate connects the button to ClickEvent, which picks one of two sequences by what
 * the inventory holds. NormalStep and PermitStep each show the message at their own counter, then
 * either advance it or run their end step. A counter stops at the last index, which is why the end
 * step repeats on later taps.
 */
#include "stage_objects/event_view.h"

#include "platform/engine/button.h"
#include "stage/message_controller.h"
#include "stage/trigger_words.h"
#include "services/game_services.h"
#include "services/speaker_table.h"
#include "stage_objects/item_list_controller.h"

namespace pb {

namespace {
constexpr int kSeGetItem = 16;
}

void EventView::Describe(TypeInfo<EventView>& t) {
  t.Field("messages", &EventView::messages)
      .Field("chara", &EventView::chara, ValueKind::kSpeaker)
      .Field("charas", &EventView::charas, ValueKind::kSpeaker)
      .Field("item_id", &EventView::item_id)
      .Field("finish_on_objs", &EventView::finish_on_objs)
      .Field("finish_off_objs", &EventView::finish_off_objs)
      .Field("ses", &EventView::ses, ValueKind::kSoundEffect)
      .Field("permit_key_items", &EventView::permit_key_items)
      .Field("permit_messages", &EventView::permit_messages)
      .Field("permit_chara", &EventView::permit_chara, ValueKind::kSpeaker)
      .Field("permit_item_id", &EventView::permit_item_id)
      .Field("permit_finish_on_objs", &EventView::permit_finish_on_objs)
      .Field("permit_finish_off_objs", &EventView::permit_finish_off_objs)
      .State("tap_count", &EventView::tap_count, &EventView::IsNormalSequenceLive)
      .State("permit_tap_count", &EventView::permit_tap_count, &EventView::IsPermitSequenceLive)
      .Operation("ClickEvent", &EventView::ClickEvent);
}

void EventView::ListEffectsAhead(const Resources& resources, std::vector<int>& effects) const {
  // The voice the message box gives each speaker (the first tap plays one), as MessageController
  // picks it: an empty speaker is the default portrait; the sleeping bird has a voice of its own.
  const SpeakerTable& speakers = SpeakerTable::Of(resources);
  std::vector<std::string> speaking = charas;
  speaking.push_back(chara);
  speaking.push_back(permit_chara);
  for (const std::string& speaker : speaking) {
    const std::string& portrait = speaker.empty() ? speakers.default_portrait() : speaker;
    for (bool is_asleep : {false, true}) effects.push_back(speakers.MessageVoice(portrait, is_asleep));
  }
  for (int se : ses)
    if (se != 0) effects.push_back(se);
  // Matches NormalStep, which plays this effect for item_id. PermitStep plays none itself for
  // permit_item_id, so that item adds nothing here.
  if (item_id != 0) effects.push_back(kSeGetItem);
}

void EventView::OnCreate() {
  mcontroller = FindStageController<MessageController>(*this);
  icontroller = FindStageController<ItemListController>(*this);
  Button* button = game_object().GetComponent<Button>();
  if (!button) button = &game_object().AddComponent<Button>();
  button->transition = false;
  // The listener holds a handle instead of a raw pointer, so a click that comes after this
  // component is gone does nothing.
  Handle<EventView> self(this);
  button->AddListener([self] {
    if (EventView* view = self.Get()) view->ClickEvent();
  });
}

void EventView::ClickEvent() {
  MessageController* box = mcontroller.Get();
  ItemListController* items = icontroller.Get();
  if (!box || !items) ThrowDataError(*this, "no message box or inventory on the \"GameController\" object");
  if (box->IsOpen()) return;

  // The inventory is asked again on each tap, so gaining or losing a key item changes the sequence
  // midway, and each counter keeps its place. With keys {3, 5} and only 3 possessed, has_all ends
  // false and the normal step runs.
  if (!permit_key_items.empty()) {
    bool has_all = true;
    for (int id : permit_key_items) has_all = has_all && items->HaveItem(id);
    if (has_all) {
      PermitStep();
      return;
    }
  }
  NormalStep();
}

namespace {
bool HasKeyword(const std::vector<std::string>& lines) {
  for (const auto& line : lines)
    if (trigger_words::EndsStage(line)) return true;
  return false;
}
}  // namespace

bool EventView::IsNormalSequenceLive() const {
  return item_id != 0 || !finish_on_objs.empty() || !finish_off_objs.empty() || HasKeyword(messages);
}

bool EventView::IsPermitSequenceLive() const {
  return permit_item_id != 0 || !permit_finish_on_objs.empty() || !permit_finish_off_objs.empty() ||
         HasKeyword(permit_messages);
}

void EventView::PlaySeAt(int t) const {
  // ses may be shorter than messages: with ses {4}, index 0 plays effect 4 and index 1 plays
  // nothing. The range test has to come before ses[t] is read.
  if (t >= 0 && static_cast<size_t>(t) < ses.size() && ses[t] != 0) PlaySoundEffect(*this, ses[t]);
}

// Relies on ClickEvent having checked the controllers and the open box: mcontroller is used below
// without a test.
void EventView::NormalStep() {
  const int t = tap_count;
  const int count = static_cast<int>(messages.size());
  // A speaker list shorter than the messages is broken stage data: the tap does nothing.
  if (!charas.empty() && charas.size() < messages.size()) return;
  if (count > 0) {
    // The size check above guarantees a speaker for each message index, so charas[t] is in range
    // whenever messages[t] is.
    const std::string& speaker = charas.empty() ? chara : charas[t];
    // A blank message opens no box, but its tap still counts: the sound plays and the counter
    // advances, or the end step runs.
    if (!IsBlankText(messages[t])) mcontroller->SetMessage(messages[t], speaker);
  }
  // With three messages, the taps at t = 0 and 1 return here and leave the counter at 1 and 2. The
  // tap at t = 2 shows the last line and goes on to the end step, as does every tap when there are
  // no messages.
  if (t + 1 < count) {
    PlaySeAt(t);
    tap_count = t + 1;
    return;
  }
  // The item's effect takes the place of the last message's entry in ses, which plays only when no
  // item is handed out.
  if (item_id != 0) {
    PlaySoundEffect(*this, kSeGetItem);
    if (ItemListController* items = icontroller.Get()) items->GetItem(item_id);
  } else {
    PlaySeAt(t);
  }
  SwitchObjects(finish_on_objs, finish_off_objs);
}

// Steps like NormalStep but on its own counter, with one speaker for all lines and no sounds from
// ses. Blank messages are passed to the box here too. It also depends on ClickEvent's check of the
// message box.
void EventView::PermitStep() {
  const int p = permit_tap_count;
  const int count = static_cast<int>(permit_messages.size());
  if (count > 0) mcontroller->SetMessage(permit_messages[p], permit_chara);
  if (p + 1 < count) {
    permit_tap_count = p + 1;
    return;
  }
  if (permit_item_id != 0)
    if (ItemListController* items = icontroller.Get()) items->GetItem(permit_item_id);
  SwitchObjects(permit_finish_on_objs, permit_finish_off_objs);
}

}  // namespace pb
