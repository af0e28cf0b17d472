#pragma once
// LogoController: the boot scene. At start it shows the notice pop-up in the device's language (the
// saved language is not consulted); StartAnim, bound to the notice's dismiss control, shows the logo
// for 1.5 s and the animation for 3 s, then loads "Title" with a loader of its own: no loading
// overlay, activation held back until the load reports 0.9.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/type_info.h"

namespace pb {

class LogoController : public Component {
 public:
  static constexpr double kLogoSeconds = 1.5;
  static constexpr double kAnimSeconds = 3.0;
  static constexpr float kActivationProgress = 0.9f;

  // Notice pop-ups: index 0 Japanese, 1 Chinese, 2 English.
  std::vector<Handle<GameObject>> first_pop;
  Handle<GameObject> logo;
  Handle<GameObject> anim;

  static void Describe(TypeInfo<LogoController>& t);

  void OnStart() override;
  // Starts the logo sequence; a second call while it runs starts nothing more.
  void StartAnim();

 private:
  Sequence LogoSequence();
  SequenceHandle logo_sequence_;
};

}  // namespace pb
