#pragma once
// MessageController: the stage's one message box (portrait and text), on the object tagged
// "GameController" beside StageController. Every line of dialogue goes through SetMessage, which
// translates the Japanese text, shows the speaker's portrait and 0.1 s later plays the speaker's
// voice blip (both from the speaker table, text/speakers.json; an empty speaker name is its default
// portrait). The keywords "Clear" and "GameOver" end the stage instead of opening the box.
// Nothing here closes the box: the scene gives the player a way to switch message_obj off.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class SpeakerTable;
class StageController;

class MessageController : public Component {
 public:
  Handle<GameObject> message_obj;      // the box panel; on while a message is shown
  Handle<Image> message_icon;          // shows the speaker's portrait
  Handle<Text> message_text;           // shows the message
  Handle<StageController> scontroller; // the StageController of this object, set when the scene starts

  static void Describe(TypeInfo<MessageController>& t);

  void OnStart() override;

  // Shows `text` (Japanese; translated here) with the portrait `chara` ("" is the default), or
  // runs StageController.Clear() for "Clear" and GameOver(0) for "GameOver" without touching the
  // box. A message while the box is open replaces it.
  void SetMessage(std::string text, std::string chara);
  // True once the start step has run (StartMessage waits for it).
  bool IsInit() const;
  // The box is open (message_obj is switched on): taps on the stage's objects wait or do nothing.
  bool IsOpen() const;

  // The voice blip of a portrait name: the first matching rule of the speaker table; `shown_text`
  // is what the box shows when the blip plays (it picks the bird's sleeping voice). 0 for none.
  static int VoiceOf(const SpeakerTable& speakers, const std::string& chara, const std::string& shown_text);
  // The sprite resource of a portrait name: "sibu_normal" -> "portraits/sibu/normal" (the part
  // before the first "_" is the character's folder, in lower case); a name without "_" ->
  // "portraits/<name>".
  static std::string PortraitSpriteName(const std::string& chara);

 private:
  StageController* Stage() const;
  // The voice blip, 0.1 s after the message.
  Sequence PlaySE(std::string chara);
};

}  // namespace pb
