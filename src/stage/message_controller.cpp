/*
 * Turns a line of dialogue into the state of the box. SetMessage first sorts out the keywords that
 * end the stage, then opens the panel, writes the translated text, picks a portrait and starts the
 * delayed voice sequence. That sequence reads the widget when its delay ends, so the voice follows
 * the text on show and not the text passed in. IsOpen asks the panel itself, so whatever switches
 * the panel off also ends the wait of callers that poll it.
 */
#include "stage/message_controller.h"

#include <cctype>

#include "platform/engine/engine.h"
#include "services/speaker_table.h"
#include "stage/stage_controller.h"
#include "stage/trigger_words.h"
#include "services/game_services.h"

namespace pb {

namespace {

constexpr double kVoiceDelaySeconds = 0.1;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A shown text in which the bird is asleep: it then speaks with its sleeping voice.
bool IsAsleep(const std::string& shown_text) {
  return Contains(shown_text, trigger_words::kAsleep[0]) || Contains(shown_text, trigger_words::kAsleep[1]);
}

}  // namespace

void MessageController::Describe(TypeInfo<MessageController>& t) {
  t.Field("message_obj", &MessageController::message_obj)
      .Field("message_icon", &MessageController::message_icon)
      .Field("message_text", &MessageController::message_text);
}

void MessageController::OnStart() { scontroller = Handle<StageController>(game_object().GetComponent<StageController>()); }

// OnStart fills this handle, so it doubles as the mark of having started; with no StageController
// on the object it stays false.
bool MessageController::IsInit() const { return static_cast<bool>(scontroller); }

bool MessageController::IsOpen() const {
  const GameObject* panel = message_obj.Get();
  return panel && panel->is_active_self();
}

StageController* MessageController::Stage() const {
  // A message set before the start step (by a component that started first) still translates.
  return scontroller ? scontroller.Get() : game_object().GetComponent<StageController>();
}

int MessageController::VoiceOf(const SpeakerTable& speakers, const std::string& chara, const std::string& shown_text) {
  return speakers.MessageVoice(chara, IsAsleep(shown_text));
}

std::string MessageController::PortraitSpriteName(const std::string& chara) {
  // The first underscore alone splits the name, and the tail keeps its case: "Ab_cd_E" gives
  // "portraits/ab/cd_E".
  const size_t underscore = chara.find('_');
  if (underscore == std::string::npos) return "portraits/" + chara;
  std::string folder = chara.substr(0, underscore);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "portraits/" + folder + "/" + chara.substr(underscore + 1);
}

void MessageController::SetMessage(std::string text, std::string chara) {
  if (trigger_words::EndsStage(text)) {
    StageController* stage = Stage();
    if (!stage) ThrowDataError(*this, "\"" + text + "\" needs a StageController on this object");
    if (text == trigger_words::kClear) stage->Clear();
    else stage->GameOver(0);
    return;
  }
  GameObject* panel = message_obj.Get();
  if (!panel) ThrowDataError(*this, "message_obj names no object");
  panel->SetActive(true);

  if (StageController* stage = Stage()) text = stage->TranslateText(text);
  if (Text* widget = message_text.Get()) widget->text = text;

  const std::string portrait = chara.empty() ? SpeakerTable::Of(engine().resources()).default_portrait() : chara;
  if (Image* icon = message_icon.Get()) {
    const std::string sprite = PortraitSpriteName(portrait);
    // A portrait without a sprite empties the icon, so the previous speaker's picture does not
    // stay beside the new text.
    icon->sprite = engine().resources().FindSprite(sprite) ? SpriteRef{sprite} : SpriteRef{};
  }
  if (engine().trace().Wants("message")) engine().trace().Emit("message", {{"text", text}, {"chara", portrait}});
  // The resolved portrait is passed on, so an empty chara gets the voice of the default portrait.
  StartSequence(PlaySE(portrait));
}

Sequence MessageController::PlaySE(std::string chara) {
  co_await Seconds{kVoiceDelaySeconds};
  const Text* widget = message_text.Get();
  PlaySoundEffect(*this, VoiceOf(SpeakerTable::Of(engine().resources()), chara, widget ? widget->text : std::string()));
}

}  // namespace pb
