#include "stage/message_controller.h"

#include <cctype>

#include "platform/engine/engine.h"
#include "stage/stage_controller.h"
#include "stage/trigger_words.h"
#include "services/game_services.h"

namespace pb {

namespace {

constexpr double kVoiceDelaySeconds = 0.1;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Speakers by a part of their portrait name, in the order they are tested (after the two "sibu"
// rules and before the bird).
struct VoiceRule {
  const char* part;
  int se;
};
constexpr VoiceRule kVoiceRules[] = {
    {"Galette", 30},  {"Canele", 31},  {"Velavecca", 46},   {"Volovan", 47}, {"Child", 48},
    {"Oran", 49},     {"Gimouve", 50}, {"Blancmanger", 51}, {"Kouglof", 52}, {"Moelleux", 53},
    {"Shuz", 54},     {"syuzet", 54},  {"Shall", 55},       {"Dresse", 56},  {"Souffle", 57},
    {"puldoro", 58},  {"pulton", 59},  {"Jal", 60},         {"Drange", 61},
};

}  // namespace

void MessageController::Describe(TypeInfo<MessageController>& t) {
  t.Field("message_obj", &MessageController::message_obj)
      .Field("message_icon", &MessageController::message_icon)
      .Field("message_text", &MessageController::message_text);
}

void MessageController::OnStart() { scontroller = Handle<StageController>(game_object().GetComponent<StageController>()); }

bool MessageController::IsInit() const { return static_cast<bool>(scontroller); }

bool MessageController::IsOpen() const {
  const GameObject* panel = message_obj.Get();
  return panel && panel->is_active_self();
}

StageController* MessageController::Stage() const {
  // A message set before the start step (by a component that started first) still translates.
  return scontroller ? scontroller.Get() : game_object().GetComponent<StageController>();
}

int MessageController::VoiceOf(const std::string& chara, const std::string& shown_text) {
  if (chara == "sibu_woman") return 56;
  if (Contains(chara, "sibu_")) return 22;
  for (const auto& rule : kVoiceRules)
    if (Contains(chara, rule.part)) return rule.se;
  if (Contains(chara, "tori"))
    return Contains(shown_text, trigger_words::kAsleep[0]) || Contains(shown_text, trigger_words::kAsleep[1]) ? 27 : 24;
  if (Contains(chara, "Guranite")) return 23;
  return 0;
}

std::string MessageController::PortraitSpriteName(const std::string& chara) {
  const size_t underscore = chara.find('_');
  if (underscore == std::string::npos) return "portraits/" + chara;
  std::string folder = chara.substr(0, underscore);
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

  const std::string portrait = chara.empty() ? kDefaultPortrait : chara;
  if (Image* icon = message_icon.Get()) {
    const std::string sprite = PortraitSpriteName(portrait);
    icon->sprite = engine().resources().FindSprite(sprite) ? SpriteRef{sprite} : SpriteRef{};
  }
  engine().trace().Emit("message", {{"text", text}, {"chara", portrait}});
  StartSequence(PlaySE(portrait));
}

Sequence MessageController::PlaySE(std::string chara) {
  co_await Seconds{kVoiceDelaySeconds};
  const Text* widget = message_text.Get();
  PlaySoundEffect(*this, VoiceOf(chara, widget ? widget->text : std::string()));
}

}  // namespace pb
