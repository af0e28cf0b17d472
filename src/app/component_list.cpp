// Every component type that scene files may name, in one list.
#include "app/back_control.h"
#include "app/demo_components.h"
#include "app/game_session.h"
#include "platform/engine/button.h"
#include "platform/engine/grow_to_text.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"
// shared services: sound, dialogs, ads
#include "services/active_bgm.h"
#include "services/active_se.h"
#include "services/ad_manager.h"
#include "services/button_se.h"
#include "services/dialog_manager.h"
#include "services/options_manager.h"
#include "services/options_panel.h"
#include "services/text_reveal.h"
#include "services/sound_manager.h"
// stage play and stage objects
#include "stage/after_death.h"
#include "stage/clear_controller.h"
#include "stage/game_over_controller.h"
#include "stage/message_controller.h"
#include "stage/stage_controller.h"
#include "stage/start_message.h"
#include "stage/translated_label.h"
#include "stage/active_layout.h"
#include "stage_objects/active_view.h"
#include "stage_objects/auto_event.h"
#include "stage_objects/event_view.h"
#include "stage_objects/event_view_02.h"
#include "stage_objects/item_drop_view.h"
#include "stage_objects/item_list_controller.h"
#include "stage_objects/item_possession_event.h"
#include "stage_objects/item_view.h"
// end of stage play and stage objects
// front end: boot, title, opening, ending, stage select, bonus menu, gallery
#include "menus/bonus_controller.h"
#include "menus/ending_controller.h"
#include "menus/gallery_controller.h"
#include "menus/language_image.h"
#include "menus/language_text.h"
#include "menus/logo_controller.h"
#include "menus/menu_bob.h"
#include "menus/menu_switch.h"
#include "menus/opning_controller.h"
#include "menus/stage_select_controller.h"
#include "menus/start_controller.h"
// end of front end
// story mode and the daily free medal
#include "services/daily_free_medal.h"
#include "story/story_auto_advance.h"
#include "story/story_controller.h"
#include "story/story_select_controller.h"
// end of story mode
// motion, fades and timers, and the engine's animation player
#include "platform/engine/animator.h"
#include "stage_objects/animation_speed.h"
#include "stage_objects/auto_on.h"
#include "stage_objects/fade.h"
#include "stage_objects/move.h"
#include "stage_objects/repeat_moveand_scale.h"
// end of motion

namespace pb {

void RegisterAllComponents(TypeRegistry& registry) {
  // engine widgets
  registry.Register<Image>("Image");
  registry.Register<SpriteRenderer>("SpriteRenderer");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
  registry.Register<BackControl>("BackControl");
  // demo
  registry.Register<ObjectSwitch>("ObjectSwitch");
  registry.Register<Blinker>("Blinker");
  registry.Register<SceneLink>("SceneLink");
  // services
  registry.Register<DataManager>("DataManager");
  // shared services: sound, dialogs, ads
  registry.Register<SoundManager>("SoundManager");
  registry.Register<ActiveBgm>("ActiveBgm");
  registry.Register<ActiveSE>("ActiveSE");
  registry.Register<ButtonSe>("ButtonSe");
  registry.Register<DialogManager>("DialogManager");
  registry.Register<AdManager>("AdManager");
  // end of shared services
  // stage play and stage objects
  registry.Register<StageController>("StageController");
  registry.Register<MessageController>("MessageController");
  registry.Register<ClearController>("ClearController");
  registry.Register<GameOverController>("GameOverController");
  registry.Register<StartMessage>("StartMessage");
  registry.Register<AfterDeath>("AfterDeath");
  registry.Register<TranslatedLabel>("TranslatedLabel");
  registry.Register<ActiveLayout>("ActiveLayout");
  registry.Register<ItemListController>("ItemListController");
  registry.Register<ItemView>("ItemView");
  registry.Register<EventView>("EventView");
  registry.Register<EventView_02>("EventView_02");
  registry.Register<ActiveView>("ActiveView");
  registry.Register<AutoEvent>("AutoEvent");
  registry.Register<ItemDropView>("ItemDropView");
  registry.Register<ItemPossessionEvent>("ItemPossessionEvent");
  // end of stage play and stage objects
  // front end: boot, title, opening, ending, stage select, bonus menu, gallery
  registry.Register<LogoController>("LogoController");
  registry.Register<StartController>("StartController");
  registry.Register<OpningController>("OpningController");
  registry.Register<EndingController>("EndingController");
  registry.Register<LanguageImage>("LanguageImage");
  registry.Register<LanguageText>("LanguageText");
  registry.Register<StageSelectController>("StageSelectController");
  registry.Register<BonusController>("BonusController");
  registry.Register<GalleryController>("GalleryController");
  registry.Register<MenuSwitch>("MenuSwitch");
  registry.Register<MenuBob>("MenuBob");
  // end of front end
  // story mode and the daily free medal
  registry.Register<DailyFreeMedal>("DailyFreeMedal");
  registry.Register<StoryController>("StoryController");
  registry.Register<StorySelectController>("StorySelectController");
  // end of story mode
  // motion, fades and timers, and the engine's animation player
  registry.Register<Animator>("Animator");
  registry.Register<Move>("Move");
  registry.Register<Fade>("Fade");
  registry.Register<Repeat_MoveandScale>("Repeat_MoveandScale");
  registry.Register<AutoOn>("AutoOn");
  registry.Register<AnimationSpeed>("AnimationSpeed");
  // end of motion
  // the player's options, typing text out, panels that grow with their text
  registry.Register<OptionsManager>("OptionsManager");
  registry.Register<OptionsPanel>("OptionsPanel");
  registry.Register<TextReveal>("TextReveal");
  registry.Register<GrowToText>("GrowToText");
  registry.Register<StoryAutoAdvance>("StoryAutoAdvance");
  // end of options
}

}  // namespace pb
