/*
 * Makes its object a button whose click switches two object lists; there is no counter or latch,
 * so each click applies the same lists again.
 */
#include "stage_objects/event_view_02.h"

#include "platform/engine/button.h"
#include "services/game_services.h"

namespace pb {

void EventView_02::Describe(TypeInfo<EventView_02>& t) {
  t.Field("finish_on_objs", &EventView_02::finish_on_objs)
      .Field("finish_off_objs", &EventView_02::finish_off_objs)
      .Operation("ClickEvent", &EventView_02::ClickEvent);
}

void EventView_02::OnCreate() {
  Button* button = game_object().GetComponent<Button>();
  if (!button) button = &game_object().AddComponent<Button>();
  button->transition = false;
  // A handle, so that a click arriving after this component is gone is dropped.
  Handle<EventView_02> self(this);
  button->AddListener([self] {
    if (EventView_02* view = self.Get()) view->ClickEvent();
  });
}

void EventView_02::ClickEvent() { SwitchObjects(finish_on_objs, finish_off_objs); }

}  // namespace pb
