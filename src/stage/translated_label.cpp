/*
 * Puts a label's translation into the Text beside it, or the Japanese source while the stage
 * controller cannot translate yet.
 */
#include "stage/translated_label.h"

#include "platform/engine/text.h"
#include "stage/stage_controller.h"
#include "services/game_services.h"

namespace pb {

void TranslatedLabel::Describe(TypeInfo<TranslatedLabel>& t) { t.Field("japanese_text", &TranslatedLabel::japanese_text); }

void TranslatedLabel::OnEnable() { Apply(); }

void TranslatedLabel::OnStart() { Apply(); }

void TranslatedLabel::Apply() {
  Text* text = game_object().GetComponent<Text>();
  if (!text) ThrowDataError(*this, "needs a Text on the same object");
  Handle<StageController> stage = FindStageController<StageController>(*this);
  // A missing stage, or one not yet created, is no error: the Japanese text stands until a later
  // Apply finds the stage ready.
  text->text = stage && stage->has_been_created() ? stage->TranslateText(japanese_text) : japanese_text;
}

}  // namespace pb
