/*
 * Adds up stage time in each update and enables the Image on its own object once the sum exceeds
 * ontime.
 */
#include "stage_objects/auto_on.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/image.h"
#include "services/game_services.h"

namespace pb {

void AutoOn::Describe(TypeInfo<AutoOn>& t) { t.Field("ontime", &AutoOn::ontime); }

void AutoOn::OnStart() {
  if (!game_object().GetComponent<Image>()) ThrowDataError(*this, "its object has no Image to show");
}

void AutoOn::OnUpdate(double) {
  time += static_cast<float>(engine().time().stage_delta);
  // The test stays true in later frames, so an Image switched off elsewhere after that is enabled
  // again.
  if (time > ontime)
    if (Image* image = game_object().GetComponent<Image>()) image->enabled = true;
}

}  // namespace pb
