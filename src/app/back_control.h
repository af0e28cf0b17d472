#pragma once
// BackControl: marks the object that the back action (Esc on the desktop, the phone's back gesture
// in a browser) taps: the screen's back button, a panel's close button. Scene files add it beside
// the object's Button (or other tappable component):
//   {"type": "BackControl"}
// Of several on screen, the top-most that is switched on and not covered is tapped.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class BackControl : public Component {
 public:
  static void Describe(TypeInfo<BackControl>&) {}
};

}  // namespace pb
