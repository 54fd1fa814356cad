#include "scenes/play_hud.h"

#include <memory>
#include <string>

#include "gameplay/game.h"
#include "menu/toggle_button.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "play_ui/game_ui.h"
#include "play_ui/scene_animation.h"
#include "play_ui/tutorial.h"
#include "scenes/content.h"
#include "scenes/scenes.h"
#include "util/trace.h"

namespace {
// Canvas units on the 1080 x 1920 reference; spacing on an 8-unit grid.
constexpr float kTitleSize = 88;
constexpr float kTextSize = 56;
constexpr float kSmallSize = 44;
constexpr UiBorder kPillBorder{64, 64, 64, 64};
constexpr UiBorder kPanelBorder{48, 48, 48, 48};

constexpr Color kInk{0.96f, 0.97f, 1.0f, 1};
constexpr Color kButtonInk{0.1f, 0.12f, 0.24f, 1};
constexpr Color kPanel{0.16f, 0.2f, 0.36f, 1};
constexpr Color kTrack{0.05f, 0.07f, 0.16f, 0.65f};
constexpr Color kDim{0.02f, 0.03f, 0.08f, 0.6f};
constexpr Color kSky{0.29f, 0.65f, 0.94f, 1};
constexpr Color kMint{0.27f, 0.81f, 0.62f, 1};
constexpr Color kGold{0.98f, 0.73f, 0.18f, 1};
constexpr Color kCoral{0.96f, 0.43f, 0.34f, 1};
constexpr Color kViolet{0.55f, 0.41f, 0.92f, 1};
constexpr Color kCover{0.07f, 0.08f, 0.17f, 1};

class HudBuilder {
 public:
  HudBuilder(Scene& scene, Object& root, const GameContent::HudSprites& sprites) : scene_(scene), root_(root) {
    icons_ = std::make_shared<SpriteSet>(SpriteSet{sprites.coin});
    pill_ = sprites.pill;
    panel_ = sprites.panel;
  }

  RectTransform* Rect(Object* parent, const std::string& name) {
    return scene_.CreateObject(name, parent ? parent : &root_).AddBehaviour<RectTransform>();
  }
  // An element placed at an anchor point of parent (its pivot there too).
  RectTransform* At(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position = {}) {
    RectTransform* rt = Rect(parent, name);
    rt->SetAnchorPoint(anchor, size, position);
    return rt;
  }
  RectTransform* Fill(Object* parent, const std::string& name) {
    RectTransform* rt = Rect(parent, name);
    rt->Stretch();
    return rt;
  }
  UiImage* Image(RectTransform* rt, Color color, SpriteRef sprite = nullptr, UiImage::Type type = UiImage::Type::Simple,
                 UiBorder border = {}) {
    UiImage* image = rt->object().AddBehaviour<UiImage>();
    image->color = color;
    image->sprite = std::move(sprite);
    image->type = type;
    image->border = border;
    return image;
  }
  UiImage* Pill(RectTransform* rt, Color color) { return Image(rt, color, pill_, UiImage::Type::Sliced, kPillBorder); }
  UiImage* PanelImage(RectTransform* rt, Color color) { return Image(rt, color, panel_, UiImage::Type::Sliced, kPanelBorder); }
  Label* Text(RectTransform* rt, const std::string& text, float size, Color color, FontWeight weight = FontWeight::Bold,
              TextAnchor alignment = TextAnchor::MiddleCenter) {
    Label* label = rt->object().AddBehaviour<Label>();
    label->text = text;
    label->fontSizeUnits = size;
    label->color = color;
    label->weight = weight;
    label->alignment = alignment;
    label->sprites = icons_;
    return label;
  }
  // A pill button with a label; every click is traced under the button's name.
  Button* PillButton(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position, const std::string& text,
                     Color color) {
    RectTransform* rt = At(parent, name, anchor, size, position);
    Pill(rt, color);
    Button* button = Traced(rt->object().AddBehaviour<Button>(), name);
    Text(Fill(&rt->object(), "Text"), text, kTextSize, kButtonInk);
    return button;
  }
  static Button* Traced(Button* button, const std::string& name) {
    button->onClick.AddListener([name] {
      if (Trace::On()) Trace::Event("click").String("control", name);
    });
    return button;
  }
  // A full-screen layer that dims the field and keeps touches from it.
  RectTransform* Overlay(const std::string& name) {
    RectTransform* rt = Fill(nullptr, name);
    Image(rt, kDim);
    return rt;
  }

 private:
  Scene& scene_;
  Object& root_;
  std::shared_ptr<SpriteSet> icons_;
  SpriteRef pill_, panel_;
};

Slider* Bar(HudBuilder& b, const std::string& name, float top, Color fillColor, UiImage** fillImage) {
  RectTransform* track = b.At(nullptr, name, {0.5f, 1}, {880, 40}, {0, -top});
  b.Pill(track, kTrack);
  Slider* slider = track->object().AddBehaviour<Slider>();
  slider->interactable = false;
  RectTransform* area = b.Fill(&track->object(), "Fill Area");
  RectTransform* fill = b.Fill(&area->object(), "Fill");
  UiImage* image = b.Pill(fill, fillColor);
  slider->fillRect = Weak<RectTransform>(fill);
  if (fillImage) *fillImage = image;
  return slider;
}

}  // namespace

PlayHud BuildPlayHud(Scene& scene, const GameContent& content, Game& game) {
  Object& root = scene.CreateObject("HUD");
  auto* canvas = root.AddBehaviour<Canvas>();
  HudBuilder b(scene, root, content.hud);
  PlayHud hud;
  GameUI* ui = hud.ui = root.AddBehaviour<GameUI>();
  ui->canvas = canvas;
  game.gameUI = ui;

  // Top strip: cash on the left, pause on the right, the wave title between.
  ui->cashText = b.Text(b.At(nullptr, "Cash", {0, 1}, {400, 112}, {56, -40}), "", kTextSize, kGold,
                        FontWeight::Bold, TextAnchor::MiddleLeft);
  ui->waveNumber = b.Text(b.At(nullptr, "WaveNumber", {0.5f, 1}, {640, 120}, {0, -176}), "", kTitleSize, kInk);
  RectTransform* pause = b.At(nullptr, "PauseButton", {1, 1}, {128, 128}, {-48, -32});
  b.Image(pause, kInk, content.hud.pause);
  Button* pauseButton = HudBuilder::Traced(pause->object().AddBehaviour<Button>(), "PauseButton");

  ui->waveTimerSlider = Bar(b, "WaveTimer", 312, kMint, &ui->waveTimerSliderFill);
  ui->waveTimerSliderGradient.SetKeys({{0, kCoral}, {0.45f, kGold}, {1, kMint}});
  ui->waveCompletionSlider = Bar(b, "WaveQuota", 384, kViolet, nullptr);
  ui->waveCompletionSlider->object().GetBehaviour<RectTransform>()->sizeDelta = {880, 24};

  // Banners over the middle of the field; they take no touches.
  RectTransform* banner = b.At(nullptr, "WaveBanner", {0.5f, 0.5f}, {760, 160}, {0, 360});
  ui->waveBanner = banner->object().AddBehaviour<GroupAlpha>();
  ui->waveBanner->blocksTouches = false;
  b.Text(b.Fill(&banner->object(), "Text"), "GET READY", kTitleSize, kInk);
  RectTransform* boss = b.At(nullptr, "BossWaveBanner", {0.5f, 1}, {560, 96}, {0, -448});
  b.Pill(boss, kCoral)->raycastTarget = false;
  b.Text(b.Fill(&boss->object(), "Text"), "BOSS WAVE", kSmallSize, kButtonInk);
  boss->object().SetActive(false);
  ui->bossWaveBanner = &boss->object();

  // The cash pop-up, anchored at the lower-left corner so a world point places it.
  RectTransform* indicator = b.At(nullptr, "CashPopUp", {0, 0}, {400, 96});
  indicator->pivot = {0.5f, 0.5f};
  b.Text(indicator, "", kTextSize, kGold);
  indicator->object().AddBehaviour<GroupAlpha>()->blocksTouches = false;
  indicator->object().SetActive(false);
  ui->indicator = indicator;

  // Pause panel: resume, sound, back to the menu (after resuming, so the cover can grow).
  RectTransform* pausePanel = b.Overlay("PausePanel");
  RectTransform* pauseBox = b.At(&pausePanel->object(), "Box", {0.5f, 0.5f}, {760, Game::chillMode ? 840.0f : 704.0f});
  b.PanelImage(pauseBox, kPanel);
  b.Text(b.At(&pauseBox->object(), "Title", {0.5f, 1}, {600, 120}, {0, -96}), "PAUSED", kTitleSize, kInk);
  Object* pausePanelObject = &pausePanel->object();
  Button* resume = b.PillButton(&pauseBox->object(), "ResumeButton", {0.5f, 1}, {560, 112}, {0, -248}, "RESUME", kMint);
  resume->onClick.AddListener([ui, pausePanelObject] {
    ui->ResumeGame();
    pausePanelObject->SetActive(false);
  });
  {
    RectTransform* rt = b.At(&pauseBox->object(), "SoundToggle", {0.5f, 1}, {560, 112}, {0, -392});
    b.Pill(rt, kSky);
    HudBuilder::Traced(rt->object().AddBehaviour<Button>(), "SoundToggle");
    // The toggle's two children are its looks, on first; the HUD calls Init when it starts.
    auto* toggle = rt->object().AddBehaviour<ToggleButton>();
    toggle->boolSaveStore = "sound";
    toggle->onToggle.AddListener([ui] { ui->ToggleSound(); });
    b.Text(b.Fill(&rt->object(), "On"), "SOUND: ON", kTextSize, kButtonInk);
    RectTransform* off = b.Fill(&rt->object(), "Off");
    b.Text(off, "SOUND: OFF", kTextSize, kButtonInk);
    off->object().SetActive(false);
  }
  Button* toMenu = b.PillButton(&pauseBox->object(), "PauseMenuButton", {0.5f, 1}, {560, 112}, {0, -536}, "MENU", kGold);
  toMenu->onClick.AddListener([ui] {
    ui->ResumeGame();
    ui->sceneAnim->LoadScene(0);
  });
  if (Game::chillMode) {
    Button* end = b.PillButton(&pauseBox->object(), "EndRunButton", {0.5f, 1}, {560, 112}, {0, -680}, "END RUN", kCoral);
    Game* g = &game;
    end->onClick.AddListener([ui, g] {
      ui->ResumeGame();
      g->Lose();
    });
  }
  pausePanelObject->SetActive(false);
  pauseButton->onClick.AddListener([ui, pausePanelObject] {
    ui->PauseGame();
    pausePanelObject->SetActive(true);
  });

  // Game-over panel, grown in by the wave loop.
  RectTransform* over = b.At(nullptr, "GameOver", {0.5f, 0.5f}, {840, 960});
  b.PanelImage(over, kPanel);
  b.Text(b.At(&over->object(), "Title", {0.5f, 1}, {700, 128}, {0, -104}), "GAME OVER", kTitleSize, kCoral);
  ui->wave = b.Text(b.At(&over->object(), "Wave", {0.5f, 1}, {700, 88}, {0, -248}), "", kTextSize, kInk);
  ui->bestWave = b.Text(b.At(&over->object(), "Best", {0.5f, 1}, {700, 88}, {0, -344}), "", kTextSize, kInk);
  ui->cashEarned = b.Text(b.At(&over->object(), "CashEarned", {0.5f, 1}, {700, 88}, {0, -440}), "", kTextSize, kGold);
  Button* again = b.PillButton(&over->object(), "PlayAgainButton", {0.5f, 0}, {600, 120}, {0, 264}, "PLAY AGAIN", kMint);
  again->onClick.AddListener([ui] { ui->sceneAnim->LoadScene(kPlaySceneIndex); });
  Button* overMenu = b.PillButton(&over->object(), "GameOverMenuButton", {0.5f, 0}, {600, 120}, {0, 112}, "MENU", kGold);
  overMenu->onClick.AddListener([ui] { ui->sceneAnim->LoadScene(0); });
  over->object().SetActive(false);
  ui->gameover = &over->object();

  // Tutorial panel: hidden as saved; the wave loop shows it when a run asks for it.
  RectTransform* tutorialLayer = b.Fill(nullptr, "Tutorial");
  b.Image(tutorialLayer, {0, 0, 0, 0.35f});
  RectTransform* tutorialBox = b.At(&tutorialLayer->object(), "Box", {0.5f, 0.5f}, {880, 560}, {0, -120});
  b.PanelImage(tutorialBox, kPanel);
  RectTransform* textRect = b.Rect(&tutorialBox->object(), "Text");
  textRect->Stretch(64, 200, 64, 56);
  Label* message = b.Text(textRect, "", kSmallSize, kInk, FontWeight::Medium);
  message->wrap = true;
  Button* next = b.PillButton(&tutorialBox->object(), "TutorialNext", {0.5f, 0}, {440, 112}, {0, 64}, "GOT IT", kMint);
  tutorialLayer->object().SetActive(false);
  auto* tutorial = hud.tutorial = tutorialLayer->object().AddBehaviour<Tutorial>();
  tutorial->msgs = content.tutorialMessages;
  tutorial->text = message;
  tutorial->game = &game;
  next->onClick.AddListener([tutorial] { tutorial->Next(); });
  game.tutorial = tutorial;

  // The cover, last so it draws over everything: at rest it covers the screen and it
  // shrinks away when the scene starts.
  RectTransform* cover = b.At(nullptr, "SceneCover", {0.5f, 0.5f}, {200, 200});
  b.Image(cover, kCover, content.hud.disc)->raycastTarget = false;
  cover->object().SetLocalScale(Vec3::One() * 20);
  ui->sceneAnim = cover->object().AddBehaviour<SceneAnimation>();
  return hud;
}
