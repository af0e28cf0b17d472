#pragma once
// StartMessage: the line a stage opens with. When the scene starts it waits, one frame at a time,
// until the message box is ready and then shows `message` (a keyword works too).
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "stage/message_controller.h"

namespace pb {

class StartMessage : public Component {
 public:
  std::string message;                   // Japanese text of the message, or a keyword
  std::string chara;                     // portrait name; empty for the default portrait
  Handle<MessageController> mcontroller; // found when the scene starts

  static void Describe(TypeInfo<StartMessage>& t);
  void OnStart() override;

 private:
  Sequence ShowWhenReady();
};

}  // namespace pb
