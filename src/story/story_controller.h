#pragma once
// StoryController: the "Story" scene's player. When the scene starts it plays the music of the
// character in GameState::story_select_chara, reads the script of episode GameState::now_story
// and plays its rows: "bg", "bgm", "se" and "jump" run at once, a "chara" line waits for a tap
// (NextStory), a block of "selection" rows waits for a choice (SelectSelection). Playback that
// finds no row for the id it wants ends the episode: the scene changes back to "StorySelect",
// once.
//
// A script that is missing, has no rows or fails the row checks of StoryDataFromRows plays
// nothing: the player traces "story_error" {file, message} and returns to "StorySelect" at once.
// So does a chain of rows that would never wait (a jump that leads back to itself).
//
// Resources: backgrounds are sprites "story/talkbg/<arg0>", portraits "portraits/<folder><expression>"
// (folders from the speaker table, item pictures in "portraits/item/").
//
// Trace: "story_line" {name, text} for each line shown, "story_choices" {labels} once a choice
// block is on offer, "story_choice" {index}, "blackout" when one starts, "story_end" when the
// return to "StorySelect" starts.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/base/resources.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"
#include "story/story_read_lines.h"
#include "story/story_script_reader.h"

namespace pb {

class StoryController : public Component {
 public:
  static constexpr int kScriptSe = 68;            // played by every "se" row
  static constexpr double kBlackoutHalfSeconds = 0.5;
  static constexpr const char* kBlackoutText = "暗転";
  static constexpr const char* kReturnScene = "StorySelect";
  static constexpr int kLinesAhead = 3;

  // ---- scene configuration ----
  Handle<Image> bg_img;
  Handle<Image> chara1;  // a single speaker; the third entry of a portrait list
  Handle<Image> chara2;  // second entry of a portrait list
  Handle<Image> chara3;  // first entry of a portrait list
  Handle<Text> chara_name;
  Handle<Text> message;
  // [0] the choice panel, [1..4] choice buttons 1 to 4, each with a Text among its children and
  // wired to SelectSelection(its index - 1).
  std::vector<Handle<GameObject>> selection_objs;
  Handle<Button> log_back;  // wired to Log(-1)
  Handle<Button> log_next;  // wired to Log(1)
  Handle<GameObject> anten;  // full-screen blackout with an Image, off while unused
  // The music of each character's episodes, by character number 1, 2, ... (story_select_chara);
  // a character without an entry plays none.
  std::vector<int> episode_bgm;
  // Kept for the scene's authors; playback loads pictures by path and plays sounds by number.
  std::vector<AudioClipRef> bgms, ses;
  std::vector<SpriteRef> bgs, charas;

  // ---- run-time state ----
  TextRef csv;
  std::vector<StoryData> story_data;
  int now_story_id = 0;
  std::vector<LogData> log_data;
  int log_page = 0;
  std::vector<SelectionData> selection_list;
  bool scene_load = false;  // the return to "StorySelect" has been started

  static void Describe(TypeInfo<StoryController>& t);

  // The episode is chosen only when the scene starts: the "se" rows' effect and every story
  // speaker's voice.
  void ListEffectsAhead(const Resources& resources, std::vector<int>& effects) const override;
  // The episode's first line, its background and portraits, drawn while the scene loads: it is
  // shown with the scene's first frame instead of a few frames later.
  bool DrawsFirstFrameAhead() const override { return true; }
  void DrawFirstFrameAhead(Engine& engine, Renderer& out) const override;
  void OnStart() override;

  // Plays rows from now_story_id on until one waits or the episode ends. Does nothing once the
  // episode has ended.
  void StoryView();
  // The tap area: the row after the current one.
  void NextStory();
  // Picks entry `i` (from 0) of the choices on offer and plays its target row itself.
  void SelectSelection(int i);
  // Walks the ids one by one, applying only "bg" and "se", to the next choice block or the end.
  // With the player's option "skip only lines already read" it also stops at the first line of
  // text not shown before, and shows it.
  void Skip();
  // Shows the logged line `page` entries away from the one on screen, in light grey. The portraits
  // belong to the newest line: they are hidden while an older line is on screen and come back as
  // they were with the newest.
  void Log(int page);
  // log_back is enabled unless the oldest line is on screen, log_next unless the newest is.
  void LogButtonCheck();

  // The portrait of a script row's speaker (arg1 with expression arg4; plays the speaker's voice
  // blip, SE 22 when the speaker is not in the table), or, with `sd` null, of a portrait-list
  // entry `cname` (a speaker with its default expression, or "item<n>" for item picture n; no
  // sound). An empty SpriteRef when there is no such picture.
  SpriteRef GetCharaSprite(const StoryData* sd, const std::string& cname);

  // The script's rows of fields; empty when the resource was not found.
  static std::vector<std::vector<std::string>> ReadCSV(const TextRef& csv);

 private:
  const StoryData* FindRow(int id) const { return FindRowIn(story_data, id); }
  static const StoryData* FindRowIn(const std::vector<StoryData>& rows, int id);
  // now_story_id + 1; false (and nothing changed) when there is no higher id.
  bool StepToNextId();
  // Starts the return to the story select unless it was already started.
  void EndEpisode();
  void LoadScript();
  // The background sprite "story/talkbg/<name>", or none when there is no such picture.
  static SpriteRef BackgroundSprite(const Resources& resources, const std::string& name);
  void SetBackground(const std::string& name);
  // StoryView's rows, up to the next wait or the end.
  void PlayRows();
  void PlaySe(int num) const;
  // The portrait slots switched on with the newest line, kept while the log shows an older one.
  std::vector<Handle<Image>> log_hidden_portraits_;
  // One "selection" row; true when the next row continues the block.
  bool ChoiceStep(const StoryData& row);
  void LineStep(const StoryData& row);
  // Where a line's portraits go, by the rules of ShowPortraits, without changing anything.
  struct PortraitPlacement {
    Handle<Image> slot;
    SpriteRef sprite;  // empty when the lookup found none: the slot is still switched on
    float scale = 1;
    bool is_brought_to_front = false;
  };
  // `voice` gets the blip the line plays, if it plays one.
  std::vector<PortraitPlacement> PlanPortraits(const Resources& resources, const StoryData& row,
                                               std::optional<int>* voice) const;
  void ShowPortraits(const StoryData& row);
  // GetCharaSprite without the sound: the blip it would play goes to `voice` (may be null).
  static SpriteRef FindCharaSprite(const Resources& resources, const StoryData* sd, const std::string& cname,
                                   std::optional<int>* voice);
  // The pictures of the lines from row `id` on, one group per line (the backgrounds that rows
  // before it set, then its portraits), up to `lines` lines, a choice or the end.
  using PictureGroup = std::vector<std::pair<Handle<Image>, PortraitPlacement>>;
  std::vector<PictureGroup> PicturesFrom(const Resources& resources, const std::vector<StoryData>& rows, int id,
                                         int lines) const;
  // Draws the group as its image widgets will draw it (the rect at the scale it will have).
  static void DrawPictures(const PictureGroup& group, Renderer& out);
  // Hands the preloader the pictures of the rows that come after the one waiting now, as their
  // image widgets will draw them: the next backgrounds and the portraits of the next
  // kLinesAhead lines, from each choice on offer, following jumps. Made in the background,
  // they are ready when the line shows them; only a few lines' worth is asked for at a time.
  void PrepareAhead();
  void SetTextColour(float grey);
  Sequence Anten();
  // While the player skips only lines already read, every line shown is remembered across runs.
  void MarkRead(int id);
  bool is_recording_read_ = false;
  StoryReadLines read_lines_;
};

}  // namespace pb
