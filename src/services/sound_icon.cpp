/*
 * Compares the manager's volume change count with the last one seen on each update, and looks up
 * the on or off sprite only when they differ.
 */
#include "services/sound_icon.h"

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "services/game_save.h"
#include "services/options_manager.h"

namespace pb {

void SoundIcon::Describe(TypeInfo<SoundIcon>& t) { t.Field("sprites", &SoundIcon::sprites); }

void SoundIcon::OnUpdate(double) {
  const OptionsManager* options = Find<OptionsManager>(*this);
  if (!options || options->volume_changes() == seen_changes_) return;
  // Stored before the image is looked up, so a change is handled once even if there is no picture
  // to set.
  seen_changes_ = options->volume_changes();
  Image* image = game_object().GetComponent<Image>();
  const size_t slot = IsSoundOn(engine().save()) ? 0 : 1;
  if (image && slot < sprites.size()) image->sprite = sprites[slot];
}

}  // namespace pb
