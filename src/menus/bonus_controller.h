#pragma once
// BonusController: the "Bonus" scene, the menu of the bonus area, reached from the title and from
// the gallery. Its controls load the other bonus scenes by name; it shows extra content once every
// stage is cleared and carries the same sound switch, language switch and information link as the
// stage select. The daily free-medal panel is a prefab of its own in the same scene.
//
// Unlike the stage select it leaves "ending" and "coin" alone and does not switch the loading
// overlay off: the scene transition does that.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/type_info.h"

namespace pb {

class BonusController : public Component {
 public:
  static constexpr int kMenuBgm = 0;

  int total_stage_count = 0;
  // Opened by InfoLink. Left empty in the scene, the first InfoLink takes the "info_url" setting.
  std::string info_url;
  Handle<Image> sound_btn;
  std::vector<SpriteRef> sound_img;  // 0 sound on, 1 sound off
  Handle<GameObject> after_clear;    // on only when every stage is cleared
  Handle<Image> gengo_img;
  std::vector<SpriteRef> gengo_sps;  // 0 Japanese, 1 Chinese, 2 English

  static void Describe(TypeInfo<BonusController>& t);

  void OnStart() override;

  void SoundOnOff();
  void Gengo();
  void InfoLink();
  // Loads scene `s` (the scenes of the bonus area, and the title).
  void GoOpEd(std::string s);
  // Loads "Stage" + GameState::now_stage; `s` is not used and nothing guards a second call. No
  // control of the shipped menu calls it: before any stage was entered in this run it would name
  // the scene "Stage0", which does not exist.
  void GoStage(int s);
};

}  // namespace pb
