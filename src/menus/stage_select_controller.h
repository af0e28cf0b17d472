#pragma once
// StageSelectController: the "StageSelect" scene, the hub between the title and the stages. It
// shows the stages in pages of six buttons, marks the cleared ones, opens each stage once the one
// before it is cleared, starts the chosen stage, and carries the sound and language switches, the
// information link and controls that load other scenes by name. After the ending it announces the
// bonus area once.
//
// Each child of `stages_parent` is one stage button: an Image on itself (the stage picture), a Text
// on itself or below it (the label; the first one found), a second child (index 1, the cleared
// mark) and a Button. Button i on page p shows stage p * 6 + i + 1.
//
// Trace: "page" {scene, page} (counted from 1) at every redraw, "stage_start" {stage},
// "announcement" when the one-time announcement opens.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class StageSelectController : public Component {
 public:
  static constexpr int kStagesPerPage = 6;
  static constexpr int kMenuBgm = 0;
  static constexpr int kAnnouncementSe = 5;
  static constexpr int kBonusMedals = 8000;

  int total_stage_count = 0;
  std::vector<SpriteRef> stage_images;  // index = stage number - 1
  // Opened by InfoLink. Left empty in the scene, the first InfoLink takes the "info_url" setting.
  std::string info_url;
  Handle<Image> sound_btn;
  std::vector<SpriteRef> sound_img;  // 0 sound on, 1 sound off
  Handle<GameObject> stages_parent;
  Handle<GameObject> after_clear;  // on only when every stage is cleared
  Handle<GameObject> bonus;        // the one-time announcement after the ending
  Handle<Text> stage_text;         // page label
  Handle<Image> gengo_img;
  std::vector<SpriteRef> gengo_sps;  // 0 Japanese, 1 Chinese, 2 English

  // The page shown, from 0.
  int now_stage_list = 0;
  // Set once a stage has been started here; blocks every further GoStage until the scene is left.
  bool scene_load = false;

  static void Describe(TypeInfo<StageSelectController>& t);

  // The announcement's effect, which its first start after the ending plays.
  void ListEffectsAhead(const Resources&, std::vector<int>& effects) const override { effects.push_back(kAnnouncementSe); }
  void OnStart() override;

  // Redraws the page `now_stage_list`.
  void SetStageList();
  // Page arrows: -1 or +1; a step past the first or the last page does nothing.
  void StageMove(int i);
  // Stage buttons: `s` is the button's position on the page, from 1.
  void GoStage(int s);
  void SoundOnOff();
  void Gengo();
  void InfoLink();
  // Loads scene `s`.
  void GoOpEd(std::string s);

 private:
  int PageCount() const;
  size_t ButtonCount() const;
};

}  // namespace pb
