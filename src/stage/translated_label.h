#pragma once
// TranslatedLabel: a fixed label of the stage screen (a button caption, a panel heading) written in
// Japanese and shown in the current language through the stage's text table. It sets the Text on
// its own object each time the object is switched on and once more when the scene starts, when
// the table is sure to be loaded.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class TranslatedLabel : public Component {
 public:
  std::string japanese_text;  // the label as authored; looked up in the stage text table

  static void Describe(TypeInfo<TranslatedLabel>& t);
  void OnEnable() override;
  void OnStart() override;

 private:
  void Apply();
};

}  // namespace pb
