/*
 * Plays a table of story rows until one needs the player. OnStart loads the script and enters at
 * its first row; StoryView runs PlayRows, which carries out background, sound and jump rows at
 * once and stops at a line, a blackout or a block of choices. NextStory, SelectSelection and Skip
 * move now_story_id and run on from there, and a blackout ends by calling NextStory itself. Spoken
 * lines collect in log_data, which Log pages through. PrepareAhead hands the coming pictures to
 * the preloader. Once EndEpisode has set scene_load, the story no longer advances.
 */
#include "story/story_controller.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <variant>

#include "platform/engine/alpha_tween.h"
#include "platform/engine/engine.h"
#include "platform/engine/table_text.h"
#include "platform/render/draw_list.h"
#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_services.h"
#include "services/game_save.h"
#include "services/options_manager.h"
#include "services/sound_manager.h"
#include "services/speaker_table.h"

namespace pb {
namespace {

constexpr const char* kBackgroundFolder = "story/talkbg/";
constexpr const char* kPortraitFolder = "portraits/";
constexpr std::string_view kListSeparator = "・";       // U+30FB, portrait lists in arg5
constexpr std::string_view kNameSeparator = "、";       // U+3001, several speakers in arg1
constexpr std::string_view kNameSeparatorAlt = "＆";    // U+FF06
// One for each portrait slot; further entries of a list are ignored.
constexpr size_t kMaxListedPortraits = 3;
constexpr float kLineGrey = 0.2f;
constexpr float kLogGrey = 0.35f;
constexpr float kItemScale = 0.5f;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A text shorter than the prefix yields a shorter piece, which compares unequal instead of
// failing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

void StoryController::Describe(TypeInfo<StoryController>& t) {
  t.Field("bg_img", &StoryController::bg_img)
      .Field("chara1", &StoryController::chara1)
      .Field("chara2", &StoryController::chara2)
      .Field("chara3", &StoryController::chara3)
      .Field("chara_name", &StoryController::chara_name)
      .Field("message", &StoryController::message)
      .Field("selection_objs", &StoryController::selection_objs)
      .Field("log_back", &StoryController::log_back)
      .Field("log_next", &StoryController::log_next)
      .Field("anten", &StoryController::anten)
      .Field("episode_bgm", &StoryController::episode_bgm, ValueKind::kMusic)
      .Field("bgms", &StoryController::bgms)
      .Field("ses", &StoryController::ses)
      .Field("bgs", &StoryController::bgs)
      .Field("charas", &StoryController::charas)
      .Operation("NextStory", &StoryController::NextStory)
      .Operation("SelectSelection", &StoryController::SelectSelection)
      .Operation("Skip", &StoryController::Skip)
      .Operation("Log", &StoryController::Log)
      .Operation("LogButtonCheck", &StoryController::LogButtonCheck);
}

std::vector<std::vector<std::string>> StoryController::ReadCSV(const TextRef& csv) {
  if (!csv.text) return {};
  return ReadStoryRows(*csv.text);
}

// Goes by the speaker table, not by the script, so it also lists voices this episode may not use.
// A voice shared by several speakers is listed more than once.
void StoryController::ListEffectsAhead(const Resources& resources, std::vector<int>& effects) const {
  effects.push_back(kScriptSe);
  const SpeakerTable& speakers = SpeakerTable::Of(resources);
  effects.push_back(speakers.story_unknown_voice());
  for (const StorySpeaker& speaker : speakers.file().story_speakers)
    if (speaker.voice != kNoVoice) effects.push_back(speaker.voice);
}

void StoryController::OnStart() {
  const int chara = GameState::Of(*this).story_select_chara;
  // Characters count from 1, so character 3 plays episode_bgm[2]. A number outside the list, or a
  // negative entry, starts no music.
  const int bgm = chara >= 1 && chara <= static_cast<int>(episode_bgm.size()) ? episode_bgm[static_cast<size_t>(chara - 1)] : -1;
  if (bgm >= 0) PlayMusic(*this, bgm);
  LoadScript();
  // Has to be settled before StoryView below, because the first line is already marked as read
  // there. The option is taken once for the episode, so recording does not start or end midway.
  is_recording_read_ = OptionsManager::Current(engine()).skip_read_only;
  if (is_recording_read_)
    read_lines_ = StoryReadLines::Parse(LoadStringOr(engine().save(),
        save_keys::StoryReadKey(GameState::Of(*this).story_select_chara, GameState::Of(*this).now_story), ""));
  // An empty script leaves no row to find, so StoryView goes straight to EndEpisode.
  if (!story_data.empty()) now_story_id = story_data.front().id;
  StoryView();
}

void StoryController::LoadScript() {
  csv.name = StoryScriptPath(GameState::Of(*this).story_select_chara, GameState::Of(*this).now_story);
  csv.text = engine().resources().LoadText(csv.name);
  // Emptied first, so that a failure below leaves no rows behind. Both failures, a missing text
  // and a row error, end in the same story_error report.
  story_data.clear();
  std::string problem;
  if (!csv.text) {
    problem = "no script resource under this name";
  } else {
    auto converted = StoryDataFromRows(ReadCSV(csv));
    // The conversion yields either the rows or an error, so a script with a faulty row is not
    // played in part.
    if (auto* rows = std::get_if<std::vector<StoryData>>(&converted)) story_data = std::move(*rows);
    else problem = std::get<StoryRowError>(converted).message;
  }
  if (!problem.empty()) engine().trace().Emit("story_error", {{"file", csv.name}, {"message", problem}});
}

// The first row with the id wins. Null is an ordinary result: it is how the callers notice the end
// of the script.
const StoryData* StoryController::FindRowIn(const std::vector<StoryData>& rows, int id) {
  for (const StoryData& row : rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

bool StoryController::StepToNextId() {
  // Adding 1 to the largest id would overflow a signed number, which is undefined, so the callers
  // get false and end the episode.
  if (now_story_id == std::numeric_limits<int32_t>::max()) return false;
  ++now_story_id;
  return true;
}

void StoryController::EndEpisode() {
  // Several paths can end the episode; the latch lets the scene change be requested once.
  if (scene_load) return;
  scene_load = true;
  engine().trace().Emit("story_end");
  GoSceneFrom(*this, kReturnScene);
}

void StoryController::PlaySe(int num) const { PlaySoundEffect(*this, num); }

SpriteRef StoryController::BackgroundSprite(const Resources& resources, const std::string& name) {
  const std::string path = kBackgroundFolder + name;
  // A name without a picture gives an empty reference, which SetBackground assigns like any other.
  return resources.FindSprite(path) ? SpriteRef{path} : SpriteRef{};
}

void StoryController::SetBackground(const std::string& name) {
  if (Image* image = bg_img.Get()) image->sprite = BackgroundSprite(engine().resources(), name);
}

void StoryController::StoryView() {
  PlayRows();
  // After the end of the episode no lines are left to prepare.
  if (!scene_load) PrepareAhead();
}

// Carries out rows until one has to wait. With bg, bgm and chara rows at ids 1, 2 and 3, one call
// passes all three and leaves now_story_id at 3, so the next tap starts at 4.
void StoryController::PlayRows() {
  if (scene_load) return;
  // Between two waits a well-formed script visits each row at most once; more steps than rows
  // means a chain of jumps that never waits.
  size_t steps = 0;
  while (true) {
    // The extra step is for the lookup that finds no row: three rows allow four passes, and the
    // fifth is reported as a loop.
    if (++steps > story_data.size() + 1) {
      engine().trace().Emit("story_error", {{"file", csv.name},
                                            {"message", "row id " + std::to_string(now_story_id) +
                                                            " is reached again without waiting (a jump loop)"}});
      EndEpisode();
      return;
    }
    const StoryData* row = FindRow(now_story_id);
    if (!row) {
      EndEpisode();
      return;
    }
    const std::string& command = row->command;
    // A bgm row only steps on; the music was chosen in OnStart.
    if (command == "bg" || command == "bgm" || command == "se") {
      if (command == "bg") SetBackground(row->arg0);
      if (command == "se") PlaySe(kScriptSe);
      if (!StepToNextId()) {
        EndEpisode();
        return;
      }
    } else if (command == "jump") {
      // Targets were checked when the script was read.
      now_story_id = ParseStoryNumber(row->arg0).value_or(now_story_id);
    } else if (command == "selection") {
      // False means the block is complete. The script then rests on its last selection row until
      // SelectSelection jumps away.
      if (!ChoiceStep(*row)) return;
      StepToNextId();  // the next row exists with this id + 1
    } else if (command == "chara") {
      LineStep(*row);
      return;
    } else {
      // A row with another command shows nothing and waits for NextStory, as a line does.
      return;
    }
  }
}

// Adds one choice per call. Entry 0 of selection_objs belongs to the block as a whole and the
// buttons start at 1, so the first choice uses selection_objs[1] but is picked with
// SelectSelection(0).
bool StoryController::ChoiceStep(const StoryData& row) {
  if (!selection_objs.empty() && selection_objs[0]) selection_objs[0]->SetActive(true);
  selection_list.push_back(SelectionData{ParseStoryNumber(row.arg0).value_or(0), row.arg2});
  const size_t k = selection_list.size();
  if (k < selection_objs.size() && selection_objs[k]) {
    GameObject& button = *selection_objs[k];
    button.SetActive(true);
    const std::string& device = engine().platform().system_language;
    std::string label;
    // The device language decides first, and test_language counts only on a Japanese device.
    // Languages other than Japanese and Chinese get the English label.
    if (StartsWith(device, "ja")) {
      label = row.arg2;
      if (GameState::Of(*this).test_language == kLanguageChinese) label = row.text_ch;
      if (GameState::Of(*this).test_language == kLanguageEnglish) label = row.text_en;
    } else if (StartsWith(device, "zh")) {
      label = row.text_ch;
    } else {
      label = row.text_en;
    }
    if (Text* text = button.GetComponentInChildren<Text>(true)) text->text = label;
  }
  const bool has_next_id = now_story_id != std::numeric_limits<int32_t>::max();
  const StoryData* next = has_next_id ? FindRow(now_story_id + 1) : nullptr;
  // Keeps PlayRows going until the block is gathered: for selection rows 10, 11 and 12 the first
  // two calls return true and the third reports the choices.
  if (next && next->command == "selection") return true;
  nlohmann::json labels = nlohmann::json::array();
  // Reads the labels back from the buttons, so the trace tells what they carry. A button without a
  // text gives an empty label.
  for (size_t i = 1; i <= selection_list.size() && i < selection_objs.size(); ++i) {
    const Text* text = selection_objs[i] ? selection_objs[i]->GetComponentInChildren<Text>(true) : nullptr;
    labels.push_back(text ? text->text : std::string());
  }
  engine().trace().Emit("story_choices", {{"labels", labels}});
  return false;
}

void StoryController::LineStep(const StoryData& row) {
  // Switched off before the blackout test, so the last line's portraits disappear for a blackout
  // too.
  for (const Handle<Image>& slot : {chara1, chara2, chara3}) {
    if (slot) slot->game_object().SetActive(false);
  }
  // A blackout is neither logged nor marked as read. Anten moves the story on when it is done.
  if (row.arg2 == kBlackoutText) {
    if (chara_name) chara_name->text.clear();
    if (message) message->text.clear();
    StartSequence(Anten());
    return;
  }
  std::string name = row.arg1;
  std::string text = row.arg2;
  if (GameState::Of(*this).test_language == kLanguageChinese) {
    name = row.name_ch;
    text = row.text_ch;
  } else if (GameState::Of(*this).test_language == kLanguageEnglish) {
    name = row.name_en;
    text = row.text_en;
  }
  if (chara_name) chara_name->text = name;
  if (message) message->text = text;
  // Stored in the language in force now; a later change does not translate earlier entries.
  log_data.push_back(LogData{name, text});
  MarkRead(row.id);
  SetTextColour(kLineGrey);
  ShowPortraits(row);
  // Returns to the newest entry even if the player was paging back. It has to follow the push and
  // precede LogButtonCheck, which compares the two.
  log_page = static_cast<int>(log_data.size()) - 1;
  LogButtonCheck();
  engine().trace().Emit("story_line", {{"name", name}, {"text", text}});
}

// Decides which pictures a line needs without touching the widgets, so that ShowPortraits and the
// look-ahead agree. An item list in arg5 comes first, then a single speaker with a picture, then a
// list of several people. Only the single-speaker lookup can set the voice.
std::vector<StoryController::PortraitPlacement> StoryController::PlanPortraits(const Resources& resources,
                                                                             const StoryData& row,
                                                                             std::optional<int>* voice) const {
  std::vector<PortraitPlacement> plan;
  auto plan_list = [&](const std::vector<std::string>& parts, bool is_item_list) {
    // Entry 0 goes to chara3, entry 1 to chara2, entry 2 to chara1; an empty entry leaves its slot off.
    const Handle<Image> slots[kMaxListedPortraits] = {chara3, chara2, chara1};
    for (size_t i = 0; i < parts.size() && i < kMaxListedPortraits; ++i) {
      const std::string& part = parts[i];
      if (part.empty() || !slots[i]) continue;
      const bool is_item = is_item_list && Contains(part, "item");
      // In an item list just the items come to the front; in a list of people each portrait does.
      plan.push_back({slots[i], FindCharaSprite(resources, nullptr, part, nullptr), is_item ? kItemScale : 1.0f,
                      is_item || !is_item_list});
    }
  };
  // Returns before the speaker is looked up, so a line with an item list plays no voice.
  if (Contains(row.arg5, "item")) {
    const std::vector<std::string> parts = SplitAt(row.arg5, kListSeparator);
    if (parts.size() >= 2) plan_list(parts, true);
    return plan;
  }
  // An unknown name gives no picture but still sets the unknown voice, so a line that goes on to
  // the lists below is heard with that voice.
  const SpriteRef speaker = FindCharaSprite(resources, &row, std::string(), voice);
  if (!speaker.IsEmpty()) {
    if (chara1) plan.push_back({chara1, speaker, 1.0f, true});
    return plan;
  }
  std::vector<std::string> parts = SplitAt(row.arg5, kListSeparator);
  // Each split is tried only if the one before gave fewer than two parts. "A、B" in arg1 puts A on
  // chara3 and B on chara2.
  if (parts.size() < 2) parts = SplitAt(row.arg1, kNameSeparator);
  if (parts.size() < 2) parts = SplitAt(row.arg1, kNameSeparatorAlt);
  if (parts.size() >= 2) plan_list(parts, false);
  return plan;
}

void StoryController::ShowPortraits(const StoryData& row) {
  std::optional<int> voice;
  const std::vector<PortraitPlacement> plan = PlanPortraits(engine().resources(), row, &voice);
  if (voice) PlaySe(*voice);
  for (const PortraitPlacement& placement : plan) {
    Image* slot = placement.slot.Get();
    if (!slot) continue;
    slot->sprite = placement.sprite;
    GameObject& object = slot->game_object();
    object.SetActive(true);
    // Set for each placement, because an item may have left the slot at half size.
    object.scale = {placement.scale, placement.scale};
    // Lists are planned as chara3, chara2, chara1, so chara1 ends up as the last sibling.
    if (placement.is_brought_to_front) object.SetAsLastSibling();
  }
}

// FindCharaSprite only reports the voice and playing it is left to the caller, which keeps the
// look-ahead silent.
SpriteRef StoryController::GetCharaSprite(const StoryData* sd, const std::string& cname) {
  std::optional<int> voice;
  const SpriteRef sprite = FindCharaSprite(engine().resources(), sd, cname, &voice);
  if (voice) PlaySe(*voice);
  return sprite;
}

SpriteRef StoryController::FindCharaSprite(const Resources& resources, const StoryData* sd, const std::string& cname,
                                           std::optional<int>* voice) {
  const SpeakerTable& speakers = SpeakerTable::Of(resources);
  std::string name;
  std::string expression;
  // With a row, name and expression come from arg1 and arg4. Without one they come from cname:
  // "item3" becomes the item speaker with expression "3", and another name gets its default
  // expression.
  if (sd) {
    name = sd->arg1;
    expression = sd->arg4;
  } else if (Contains(cname, "item")) {
    name = std::string(kItemSpeakerName);
    expression = ReplaceAll(cname, "item", "");
  } else {
    name = cname;
    expression = speakers.DefaultStoryExpression(name);
  }
  auto load = [&resources](const std::string& path) {
    // A missing picture becomes an empty reference, which PlanPortraits takes as a sign to try the
    // lists.
    return resources.FindSprite(path) ? SpriteRef{path} : SpriteRef{};
  };
  const StorySpeaker* speaker = speakers.FindStorySpeaker(name);
  if (speaker && speaker->name != kItemSpeakerName) {
    // Only a lookup by row speaks; entries of a list are shown without a voice.
    if (sd && voice) *voice = speaker->voice;
    return load(kPortraitFolder + std::string(speaker->folder) + expression);
  }
  // The item speaker has a picture, but the voice stays unset.
  if (speaker) return load(kPortraitFolder + std::string(speaker->folder) + expression);
  if (sd && voice) *voice = speakers.story_unknown_voice();
  return {};
}

// Follows the rows as PlayRows does, but only collects pictures. Each group belongs to one stop
// and includes the backgrounds changed on the way to it: bg, chara, chara gives one group with
// background and portraits and one with portraits alone.
std::vector<StoryController::PictureGroup> StoryController::PicturesFrom(const Resources& resources,
                                                                      const std::vector<StoryData>& rows, int id,
                                                                      int lines) const {
  std::vector<PictureGroup> groups;
  PictureGroup group;
  // A well-formed script reaches each row once on the way; more steps than rows is a jump loop.
  for (size_t steps = 0; static_cast<int>(groups.size()) < lines && steps <= rows.size(); ++steps) {
    const StoryData* row = FindRowIn(rows, id);
    // What comes after a choice depends on the player, so the walk ends here. PrepareAhead follows
    // each choice separately once they are on offer.
    if (!row || row->command == "selection") break;
    if (row->command == "jump") {
      id = ParseStoryNumber(row->arg0).value_or(id);
      continue;
    }
    if (row->command == "bg") {
      group.push_back({bg_img, {bg_img, BackgroundSprite(resources, row->arg0), 1.0f, false}});
    } else if (row->command == "chara") {
      // A blackout adds no portraits but still closes a group, because it is a stop of its own.
      if (row->arg2 != kBlackoutText)
        for (PortraitPlacement& placement : PlanPortraits(resources, *row, nullptr)) group.push_back({placement.slot, placement});
      groups.push_back(std::move(group));
      // A moved-from vector has no guaranteed content, so it is emptied before reuse.
      group.clear();
    } else if (row->command != "bgm" && row->command != "se") {
      groups.push_back(std::move(group));  // waits for a tap, as a line does
      group.clear();
    }
    if (id == std::numeric_limits<int32_t>::max()) break;
    ++id;
  }
  return groups;
}

void StoryController::DrawPictures(const PictureGroup& group, Renderer& out) {
  for (const auto& [image, placement] : group) {
    const Image* widget = image.Get();
    if (!widget || placement.sprite.IsEmpty()) continue;
    // The rect the widget covers at the scale it will have; its parents stay as they are.
    const GameObject& object = widget->game_object();
    // Keeps the centre and changes the size: a widget at x 100 that is 200 wide now and 100 wide
    // later gets x = 100 + 100 - 50 = 150.
    const Rect now = object.WorldRect();
    const Vec2 parent = object.parent() ? object.parent()->WorldScale() : Vec2{1, 1};
    const float w = object.size.x * parent.x * placement.scale, h = object.size.y * parent.y * placement.scale;
    const Rect rect{now.x + now.w / 2 - w / 2, now.y + now.h / 2 - h / 2, w, h};
    if (widget->preserve_aspect) out.DrawSpriteFitted(placement.sprite, rect, widget->color);
    else out.DrawSprite(placement.sprite, rect, widget->color);
  }
}

void StoryController::DrawFirstFrameAhead(Engine& engine, Renderer& out) const {
  // The script as OnStart reads it; a fault in it is OnStart's to report.
  const GameState& state = GameState::Of(engine);
  const std::optional<std::string> text = engine.resources().LoadText(StoryScriptPath(state.story_select_chara, state.now_story));
  if (!text) return;
  auto converted = StoryDataFromRows(ReadStoryRows(*text));
  const auto* rows = std::get_if<std::vector<StoryData>>(&converted);
  if (!rows || rows->empty()) return;
  // One group is enough for the first frame. A script that opens with a choice gives none, and
  // nothing is drawn.
  const std::vector<PictureGroup> first = PicturesFrom(engine.resources(), *rows, rows->front().id, 1);
  if (!first.empty()) DrawPictures(first.front(), out);
}

void StoryController::PrepareAhead() {
  if (!engine().scenes().has_preloader()) return;
  // What is on screen first (it may still be on its way), then the next lines from each choice on
  // offer, or from the row after this one, nearest first.
  PictureGroup on_screen;
  if (Image* bg = bg_img.Get()) on_screen.push_back({bg_img, {bg_img, bg->sprite, 1.0f, false}});
  // Takes the scale the slot has now, since an item may be showing at half size.
  for (const Handle<Image>& slot : {chara1, chara2, chara3})
    if (slot && slot->game_object().is_active_self()) on_screen.push_back({slot, {slot, slot->sprite, slot->game_object().scale.x, false}});
  std::vector<std::vector<PictureGroup>> ways;
  // SelectSelection empties this list, so entries here mean that the player still has to choose.
  if (!selection_list.empty()) {
    for (const SelectionData& choice : selection_list)
      ways.push_back(PicturesFrom(engine().resources(), story_data, choice.jump_id, kLinesAhead));
  } else if (now_story_id != std::numeric_limits<int32_t>::max()) {
    ways.push_back(PicturesFrom(engine().resources(), story_data, now_story_id + 1, kLinesAhead));
  }
  DrawList draws;
  DrawPictures(on_screen, draws);
  // Lines outside and ways inside: the first line after each choice comes before the second line
  // after any of them.
  for (size_t line = 0; line < static_cast<size_t>(kLinesAhead); ++line)
    for (const std::vector<PictureGroup>& groups : ways)
      if (line < groups.size()) DrawPictures(groups[line], draws);
  engine().scenes().PrepareAhead(draws);
}

void StoryController::SetTextColour(float grey) {
  const Color colour{grey, grey, grey, 1};
  if (chara_name) chara_name->color = colour;
  if (message) message->color = colour;
}

Sequence StoryController::Anten() {
  engine().trace().Emit("blackout");
  // The function is suspended between the fades, and the objects may be gone when it resumes. That
  // is why it holds handles and tests them again after each wait.
  Handle<GameObject> overlay = anten;
  Handle<Image> image(overlay ? overlay->GetComponent<Image>() : nullptr);
  if (overlay) overlay->SetActive(true);
  if (image) image->color = Color{0, 0, 0, 0};
  StartSequence(TweenAlpha(image, 1.0f, kBlackoutHalfSeconds));
  co_await Seconds{kBlackoutHalfSeconds};
  // Sets the exact end value, so the fade back starts from full black wherever the first tween
  // left off.
  if (image) image->color.a = 1;
  StartSequence(TweenAlpha(image, 0.0f, kBlackoutHalfSeconds));
  co_await Seconds{kBlackoutHalfSeconds};
  if (image) image->color.a = 0;
  if (overlay) overlay->SetActive(false);
  // Takes the place of the player's tap. The overlay is already off, so the next line appears
  // uncovered.
  NextStory();
}

void StoryController::MarkRead(int id) {
  // A line that adds nothing new is not saved again. New ones are written at once, so they are
  // kept if the player leaves midway.
  if (!is_recording_read_ || !read_lines_.Add(id)) return;
  engine().save().SaveString(save_keys::StoryReadKey(GameState::Of(*this).story_select_chara, GameState::Of(*this).now_story),
                             read_lines_.ToText());
}

void StoryController::NextStory() {
  if (scene_load) return;
  if (!StepToNextId()) {
    EndEpisode();
    return;
  }
  StoryView();
}

void StoryController::SelectSelection(int i) {
  // Without choices on offer the list is empty, so a stray call does nothing.
  if (scene_load || i < 0 || static_cast<size_t>(i) >= selection_list.size()) return;
  // Covers entry 0 and up to four buttons.
  for (size_t k = 0; k < selection_objs.size() && k < 5; ++k) {
    if (selection_objs[k]) selection_objs[k]->SetActive(false);
  }
  now_story_id = selection_list[static_cast<size_t>(i)].jump_id;
  // Emptied after the target has been read and before StoryView: the next block must count from
  // the first button again, and PrepareAhead takes a filled list for choices still open.
  selection_list.clear();
  engine().trace().Emit("story_choice", {{"index", i}});
  StoryView();
}

// Runs on from the row after the current one without waiting. Backgrounds and script sounds still
// take effect, while the lines passed are neither shown nor logged. It ends at a choice, at the
// end of the script or, with the read-only option, at an unread line.
void StoryController::Skip() {
  while (!scene_load) {
    if (!StepToNextId()) {
      EndEpisode();
      return;
    }
    const StoryData* row = FindRow(now_story_id);
    if (!row) {
      EndEpisode();
      return;
    }
    if (row->command == "bg") SetBackground(row->arg0);
    else if (row->command == "se") PlaySe(kScriptSe);
    else if (row->command == "selection") {
      // now_story_id is on the first selection row here, so PlayRows gathers the whole block.
      StoryView();
      return;
    } else if (row->command == "chara" && row->arg2 != kBlackoutText && OptionsManager::Current(engine()).skip_read_only &&
               !read_lines_.Contains(row->id)) {
      // StoryView then shows this line, and LineStep marks it as read if reading is being
      // recorded.
      engine().trace().Emit("skip_stop", {{"id", row->id}});
      StoryView();
      return;
    }
  }
}

void StoryController::Log(int page) {
  if (log_data.empty()) return;
  // Stays in force when the player pages back to the newest entry; the next line sets the normal
  // tone again.
  SetTextColour(kLogGrey);
  const int last = static_cast<int>(log_data.size()) - 1;
  const bool was_on_newest = log_page == last;
  // Negative pages go back and positive ones forward, held within the log: with five entries, -1
  // from page 4 gives 3 and -10 gives 0.
  log_page = std::max(0, std::min(last, log_page + page));
  if (was_on_newest && log_page != last) {
    // A new line can arrive while the player is paging, and LineStep then returns to the newest
    // page without emptying this list. Old entries would bring back the wrong portraits.
    log_hidden_portraits_.clear();
    for (const Handle<Image>& slot : {chara1, chara2, chara3}) {
      if (!slot || !slot->game_object().is_active_self()) continue;
      log_hidden_portraits_.push_back(slot);
      slot->game_object().SetActive(false);
    }
  } else if (!was_on_newest && log_page == last) {
    // Switches on just the slots hidden when paging began, not those that were off already.
    for (const Handle<Image>& slot : log_hidden_portraits_)
      if (slot) slot->game_object().SetActive(true);
    log_hidden_portraits_.clear();
  }
  const LogData& entry = log_data[static_cast<size_t>(log_page)];
  if (chara_name) chara_name->text = entry.chara_name;
  if (message) message->text = entry.message;
  LogButtonCheck();
}

void StoryController::LogButtonCheck() {
  // With a single entry, page 0 is both oldest and newest, so both buttons are disabled.
  const int newest = static_cast<int>(log_data.size()) - 1;
  if (log_back) log_back->interactable = log_page != 0;
  if (log_next) log_next->interactable = log_page != newest;
}

}  // namespace pb
