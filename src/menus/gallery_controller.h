#pragma once
// GalleryController: the gallery scene of the bonus area. Its entries are thumbnail buttons on
// pages of six; an entry opens once the stage named by its condition is cleared, or at once when
// the condition is "0". The viewer pop-up shows entries 0 and 1 as manga layouts of their own and
// every other entry as one picture, and pages through the open entries only.
//
// Each child of `stages_parent` is one entry button: an Image on itself, a Text on itself or below
// it (the first one found) and a Button. Button i on page p shows entry p * 6 + i.
//
// A condition must be "0" or a stage number in decimal digits; any other text stops the run when
// the scene starts, with the entry named, so that a typing error never locks a picture silently.
//
// Trace: "page" {scene, page} (counted from 1) at every redraw, "gallery_open" {entry} (counted
// from 0) each time the viewer shows an entry.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class GalleryController : public Component {
 public:
  static constexpr int kEntriesPerPage = 6;
  static constexpr int kMenuBgm = 0;
  // Index roles of `manga`.
  static constexpr size_t kPictureViewer = 0;
  static constexpr size_t kFirstLayout = 1;   // entry 0
  static constexpr size_t kSecondLayout = 2;  // entry 1

  std::vector<SpriteRef> stage_images;          // one per entry: its size is the number of entries
  std::vector<std::string> stage_conditions;    // one per entry
  Handle<GameObject> stages_parent;
  Handle<Text> stage_text;  // page label
  std::vector<Handle<GameObject>> manga;
  Handle<GameObject> gallery_dialog;  // the viewer pop-up
  Handle<Image> gallery_image;        // the picture inside manga[0]
  Handle<Text> gallery_text;          // position label inside the viewer

  // The page shown, from 0.
  int now_stage_list = 0;
  // The entry in the viewer, from 0.
  int gallery_num = 0;

  static void Describe(TypeInfo<GalleryController>& t);

  void OnStart() override;

  // Whether entry `n` is open with the stages in `cleared`.
  bool IsOpen(int n, const std::vector<int>& cleared) const;

  void SetStageList();
  // Page arrows: -1 or +1; a step past the first or the last page does nothing.
  void StageMove(int i);
  // Entry buttons: `num` is the button's position on the page, from 1.
  void GalleryOpen(int num);
  void GallerySet();
  // Viewer arrows: -1 or +1, to the next open entry that way, wrapping around at both ends.
  void GalleryMove(int num);
  // Back to "Bonus".
  void GoTitle();

 private:
  int EntryCount() const { return static_cast<int>(stage_images.size()); }
  int PageCount() const;
  size_t ButtonCount() const;
  void CheckConditions() const;
  // `from` + `step`, wrapped into the entries: below 0 to the last, past the last to 0.
  int Step(int from, int step) const;
};

}  // namespace pb
