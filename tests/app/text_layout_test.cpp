// Every text a scene can show, laid out as the renderer draws it, in the three languages at the
// authored text size and at 150 %: each line must lie inside its box's inner rect (the Text's rect
// less its padding, after its panel has grown to fit). Texts come from the scenes themselves
// (captions in three languages), the stage text tables (messages, hints, clears, game overs), the
// story scripts (lines, names, choices) and the dialogs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "app/game_session.h"
#include "menus/language_text.h"
#include "platform/engine/grow_to_text.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/render/sdl_renderer.h"
#include "services/data_manager.h"
#include "services/options_manager.h"
#include "stage/stage_controller.h"
#include "stage/stage_text_reader.h"
#include "stage/translated_label.h"
#include "story/story_controller.h"
#include "story/story_select_controller.h"

namespace pb {
namespace {

// The glyphs of the game's faces fill this part of the em above and below the baseline.
constexpr float kAscentEm = 0.88f;
constexpr float kDescentEm = 0.12f;
constexpr float kSlack = 1.0f;  // canvas pixels of rounding

struct Language {
  int code;
  const char* name;
};
constexpr Language kLanguages[] = {{kLanguageJapanese, "ja"}, {kLanguageChinese, "zh-TW"}, {kLanguageEnglish, "en"}};
constexpr float kScales[] = {1.0f, 1.5f};

// The part of a frame picture that text may use, in the picture's own pixels: inside the message
// panel's dashed border, inside the dialog's outline.
struct FramePaper {
  const char* sprite;
  float width, height;  // the picture's size
  Rect paper;
};
constexpr FramePaper kFrames[] = {{"ui/panel", 1000, 360, {48, 46, 904, 250}}, {"ui/dialog", 900, 720, {24, 24, 852, 658}}};

// The dialogs' messages: the ad service's, and the rows of the tables that menus and the program
// show in dialogs (each in the language shown).
const char* const kDialogTables[] = {"app_text", "story_select_text"};
constexpr const char* kRewardedFailedText = "Rewarded ad failed to display";

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SessionSetup setup;
    setup.options.is_headless = true;
    setup.options.scene = "Title";
    setup.is_scripted = true;
    session_ = std::make_unique<GameSession>(setup);
    ASSERT_EQ(session_->Start(), "");
    std::string error;
    renderer_ = SdlRenderer::CreateOffscreen(session_->engine().resources(), 1080, 1920, error);
    ASSERT_TRUE(renderer_) << error;
  }
  void TearDown() override {
    renderer_.reset();
    session_.reset();
  }

  Engine& engine() { return session_->engine(); }

  // Loads `scene` in `language` and lets its components start.
  void Load(const std::string& scene, const Language& language, float scale) {
    GameState::Of(engine()).test_language = language.code;
    ApplyTextLanguage(engine(), language.code);
    renderer_->SetTextLanguage(engine().text_language());
    ASSERT_EQ(engine().scenes().LoadNow(scene), "") << scene;
    ASSERT_EQ(session_->Frame(1.0 / 60), "");
    engine().SetTextScale(scale);
    where_ = scene + " " + language.name + " " + std::to_string(static_cast<int>(scale * 100)) + "%";
  }

  // Puts `text` on `widget` (growing its panel as a frame would) and records every line outside.
  void Check(Text& widget, const std::string& text) {
    if (text.empty()) return;
    const std::string before = widget.text;
    widget.text = text;
    for (GameObject* o = &widget.game_object(); o; o = o->parent())
      for (const auto& c : o->components())
        if (auto* grow = dynamic_cast<GrowToText*>(c.get()); grow && grow->text.Get() == &widget)
          grow->Fit(renderer_->TextHeight(text, widget.InnerRect().w, widget.Style()));
    const Rect box = widget.InnerRect();
    const TextStyle style = widget.Style();
    const std::vector<TextLine> lines = renderer_->LayOutText(text, box, style);
    if (lines.empty()) problems_.insert(where_ + ": " + widget.game_object().Path() + ": \"" + text + "\" is not laid out");
    for (const TextLine& line : lines) {
      const float top = line.baseline - kAscentEm * style.font_size;
      const float bottom = line.baseline + kDescentEm * style.font_size;
      const bool is_inside = line.rect.x >= box.x - kSlack && line.rect.x + line.rect.w <= box.x + box.w + kSlack &&
                             top >= box.y - kSlack && bottom <= box.y + box.h + kSlack;
      if (is_inside) continue;
      std::ostringstream out;
      out << where_ << ": " << widget.game_object().Path() << ": line \"" << line.text << "\" at (" << line.rect.x
          << ", " << top << ")-(" << line.rect.x + line.rect.w << ", " << bottom << ") outside (" << box.x << ", "
          << box.y << ")-(" << box.x + box.w << ", " << box.y + box.h << ")";
      problems_.insert(out.str());
      break;
    }
    widget.text = before;
    CheckFrame(widget);
  }

  // A Text drawn on a frame picture keeps its inner rect on the frame's paper.
  void CheckFrame(const Text& widget) {
    const GameObject* frame = widget.game_object().parent();
    const Image* image = frame ? frame->GetComponent<Image>() : nullptr;
    if (!image) return;
    for (const FramePaper& f : kFrames) {
      if (image->sprite.name != f.sprite) continue;
      const Rect r = frame->WorldRect();
      const float kx = r.w / f.width;
      const float ky = r.h / f.height;
      const Rect paper{r.x + f.paper.x * kx, r.y + f.paper.y * ky, f.paper.w * kx, f.paper.h * ky};
      const Rect box = widget.InnerRect();
      if (box.x >= paper.x - kSlack && box.y >= paper.y - kSlack && box.x + box.w <= paper.x + paper.w + kSlack &&
          box.y + box.h <= paper.y + paper.h + kSlack)
        return;
      std::ostringstream out;
      out << where_ << ": " << widget.game_object().Path() << ": box (" << box.x << ", " << box.y << ")-("
          << box.x + box.w << ", " << box.y + box.h << ") reaches outside the paper of " << f.sprite << " (" << paper.x
          << ", " << paper.y << ")-(" << paper.x + paper.w << ", " << paper.y + paper.h << ")";
      problems_.insert(out.str());
    }
  }

  // Every Text of the loaded scenes, switched on or not, with what its translation components give.
  void CheckCaptions(const StageController* stage) {
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
      for (size_t i = 0; i < o.ChildCount(); ++i) visit(*o.Child(i));
      Text* widget = o.GetComponent<Text>();
      if (!widget) return;
      std::string text = widget->text;
      if (const auto* label = o.GetComponent<LanguageText>())
        text = GameState::Of(engine()).test_language == kLanguageChinese   ? label->text_ch
               : GameState::Of(engine()).test_language == kLanguageEnglish ? label->text_en
                                                                : label->text_jp;
      if (const auto* label = o.GetComponent<TranslatedLabel>(); label && stage) {
        text = stage->TranslateText(label->japanese_text);
        labels_.insert(label->japanese_text);
      }
      Check(*widget, text);
    };
    for (GameObject* root : engine().RootsInDrawOrder()) visit(*root);
  }

  Text& Widget(const std::string& path) {
    GameObject* o = engine().FindPath(path);
    if (!o || !o->GetComponent<Text>()) throw std::runtime_error("no Text at " + path);
    return *o->GetComponent<Text>();
  }

  // The first problems found, one a line, and how many there are.
  std::string Problems() const {
    std::string all;
    size_t shown = 0;
    for (const std::string& p : problems_)
      if (shown++ < 40) all += p + "\n";
    return all + std::to_string(problems_.size()) + " lines outside their box";
  }

  std::unique_ptr<GameSession> session_;
  std::unique_ptr<SdlRenderer> renderer_;
  std::string where_;
  std::set<std::string> problems_;
  std::set<std::string> labels_;  // table rows that label the screen, never said in the message box
};

TEST_F(TextLayoutTest, EveryTextOfEverySceneFitsItsBoxInEachLanguageAndTextSize) {
  std::vector<std::string> scenes;
  for (const auto& entry : std::filesystem::directory_iterator(engine().resources().root() / "scenes"))
    scenes.push_back(entry.path().stem().string());
  std::sort(scenes.begin(), scenes.end());
  for (const Language& language : kLanguages) {
    for (float scale : kScales) {
      for (const std::string& scene : scenes) {
        if (scene == "Story") continue;  // below, once per episode
        Load(scene, language, scale);
        const StageController* stage = engine().FindComponent<StageController>();
        CheckCaptions(stage);
        Text& dialog = Widget("Services/Dialog/Panel/Message");
        Check(dialog, kRewardedFailedText);
        for (const char* table : kDialogTables) {
          const std::optional<std::string> text = engine().resources().LoadText(table);
          ASSERT_TRUE(text) << "no text table " << table;
          for (const auto& row : ReadStageTextRows(*text))
            if (row.size() >= 3) Check(dialog, row[language.code == kLanguageChinese ? 1 : language.code == kLanguageEnglish ? 2 : 0]);
        }
        if (!stage) continue;
        Text& message = Widget("StageUI/MessageBox/Window/Text");
        for (const auto& row : *stage->m_texts)
          if (!labels_.count(row.j)) Check(message, language.code == kLanguageChinese ? row.t : language.code == kLanguageEnglish ? row.e : row.j);
        for (const std::string& hint : {stage->hint_text, stage->hint2_text})
          Check(Widget("StageUI/HintPanel/Window/Text"), stage->TranslateText(hint));
        Check(Widget("StageUI/ClearPanel/Window/ClearText"), stage->TranslateText(stage->clear_text));
        Check(Widget("StageUI/GameOverPanel/Window/Text"), stage->TranslateText(stage->gameover_text));
        for (const std::string& text : stage->gameover_texts)
          Check(Widget("StageUI/GameOverPanel/Window/Text"), stage->TranslateText(text));
      }
      for (int chara = 1; chara <= 6; ++chara) {
        for (int episode = 1; episode <= 3; ++episode) {
          GameState::Of(engine()).story_select_chara = chara;
          GameState::Of(engine()).now_story = episode;
          Load("Story", language, scale);
          const StoryController* story = engine().FindComponent<StoryController>();
          ASSERT_TRUE(story);
          where_ += " episode " + std::to_string(chara) + "-" + std::to_string(episode);
          auto pick = [&](const std::string& ja, const std::string& zh, const std::string& en) {
            return language.code == kLanguageChinese ? zh : language.code == kLanguageEnglish ? en : ja;
          };
          for (const StoryData& row : story->story_data) {
            if (row.command == "chara" && row.arg2 != StoryController::kBlackoutText) {
              Check(Widget("Canvas/MessagePanel/Text"), pick(row.arg2, row.text_ch, row.text_en));
              Check(Widget("Canvas/NamePlate/Name"), pick(row.arg1, row.name_ch, row.name_en));
            } else if (row.command == "selection") {
              Check(Widget("Canvas/Choices/Choice1/Label"), pick(row.arg2, row.text_ch, row.text_en));
            }
          }
        }
      }
    }
  }
  if (!problems_.empty()) ADD_FAILURE() << Problems();
}

}  // namespace
}  // namespace pb
