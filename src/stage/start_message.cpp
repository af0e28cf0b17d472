/*
 * Looks up the message box at scene start, then polls it once a frame from a sequence until it can
 * take the opening line.
 */
#include "stage/start_message.h"

#include "services/game_services.h"

namespace pb {

void StartMessage::Describe(TypeInfo<StartMessage>& t) {
  t.Field("message", &StartMessage::message).Field("chara", &StartMessage::chara, ValueKind::kSpeaker);
}

void StartMessage::OnStart() {
  mcontroller = FindStageController<MessageController>(*this);
  if (!mcontroller) ThrowDataError(*this, "no MessageController on an active object tagged \"GameController\"");
  StartSequence(ShowWhenReady());
}

Sequence StartMessage::ShowWhenReady() {
  while (true) {
    // Resolved anew after each wait: a box that is gone by then ends the sequence without a
    // message.
    MessageController* box = mcontroller.Get();
    if (!box) co_return;
    if (box->IsInit()) {
      box->SetMessage(message, chara);
      co_return;
    }
    co_await NextFrame{};
  }
}

}  // namespace pb
