#include "scenes/play_hud.h"

#include <string>
#include <vector>

#include "gameplay/controls.h"
#include "gameplay/game.h"
#include "util/toggle_button.h"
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
#include "scenes/ui_builder.h"
#include "scenes/ui_style.h"
#include "util/back_press.h"
#include "util/safe_area.h"

namespace {
using namespace ui_style;

constexpr Color kPopUpShadow{0.02f, 0.03f, 0.1f, 0.7f};

// A small icon left of a bar, drawn from discs and flat rects: it says what the bar is.
RectTransform* BarIcon(UiBuilder& b, RectTransform& track) {
  RectTransform* icon = b.At(&track.object(), "Icon", {0, 0.5f}, {56, 56}, {-20, 0});
  icon->pivot = {1, 0.5f};
  return icon;
}
// The timer's: a clock face with two hands.
void ClockIcon(UiBuilder& b, RectTransform& track) {
  Object* icon = &BarIcon(b, track)->object();
  b.Image(b.Fill(icon, "Rim"), kInk, b.sprites().disc)->raycastTarget = false;
  b.Image(b.At(icon, "Face", {0.5f, 0.5f}, {40, 40}), kSheet, b.sprites().disc)->raycastTarget = false;
  RectTransform* hour = b.At(icon, "HandUp", {0.5f, 0.5f}, {6, 16}, {0, 6});
  b.Image(hour, kInk)->raycastTarget = false;
  RectTransform* minute = b.At(icon, "HandSide", {0.5f, 0.5f}, {14, 6}, {5, 0});
  b.Image(minute, kInk)->raycastTarget = false;
}
// The quota's: a bubble with its highlight, what the quota counts.
void BubbleIcon(UiBuilder& b, RectTransform& track) {
  Object* icon = &BarIcon(b, track)->object();
  b.Image(b.At(icon, "Bubble", {0.5f, 0.5f}, {48, 48}), kViolet, b.sprites().disc)->raycastTarget = false;
  b.Image(b.At(icon, "Shine", {0.5f, 0.5f}, {14, 14}, {-9, 9}), kInk, b.sprites().disc)->raycastTarget = false;
}

Slider* Bar(UiBuilder& b, const std::string& name, float top, Color fillColor, UiImage** fillImage) {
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

// The game-over panel, grown in by the wave loop; returns its MENU control.
Button* BuildGameOver(UiBuilder& b, GameUI& hud) {
  GameUI* ui = &hud;
  RectTransform* over = b.At(nullptr, "GameOver", {0.5f, 0.5f}, {840, 960});
  b.PanelImage(over, kPanel);
  b.Text(b.At(&over->object(), "Title", {0.5f, 1}, {700, 128}, {0, -104}), "GAME OVER", kTitleSize, kCoral);
  ui->wave = b.Text(b.At(&over->object(), "Wave", {0.5f, 1}, {700, 88}, {0, -248}), "", kTextSize, kInk);
  ui->bestWave = b.Text(b.At(&over->object(), "Best", {0.5f, 1}, {700, 88}, {0, -344}), "", kTextSize, kInk);
  ui->cashEarned = b.Text(b.At(&over->object(), "CashEarned", {0.5f, 1}, {700, 88}, {0, -440}), "", kTextSize, kGold);
  Button* again =
      b.PillButton(&over->object(), "PlayAgainButton", {0.5f, 0}, {600, kTouchHeight}, {0, 264}, "PLAY AGAIN", kMint);
  again->onClick.AddListener([ui] { ui->sceneAnim->LoadScene(kPlaySceneIndex); });
  Button* overMenu =
      b.PillButton(&over->object(), "GameOverMenuButton", {0.5f, 0}, {600, kTouchHeight}, {0, 96}, "MENU", kGold);
  overMenu->onClick.AddListener([ui] { ui->sceneAnim->LoadScene(kMenuSceneIndex); });
  over->object().SetActive(false);
  ui->gameover = &over->object();
  return overMenu;
}

// The pause panel: resume, sound, back to the menu and, in chill mode, the end of the run.
// Leaving it by MENU or END RUN closes it first: time runs again under the cover. Returns
// its RESUME control.
Button* BuildPausePanel(UiBuilder& b, GameUI& hud, Game& game, std::vector<RectTransform*>& safeAreas) {
  GameUI* ui = &hud;
  RectTransform* pausePanel = b.Overlay("PausePanel");
  RectTransform* safe = b.Fill(&pausePanel->object(), "SafeArea");
  safeAreas.push_back(safe);
  RectTransform* pauseBox = b.At(&safe->object(), "Box", {0.5f, 0.5f}, {760, Game::chillMode ? 928.0f : 768.0f});
  b.PanelImage(pauseBox, kPanel);
  b.Text(b.At(&pauseBox->object(), "Title", {0.5f, 1}, {600, 120}, {0, -96}), "PAUSED", kTitleSize, kInk);
  ui->pausePanel = &pausePanel->object();
  ui->pauseBox = &pauseBox->object();
  Button* resume = b.PillButton(&pauseBox->object(), "ResumeButton", {0.5f, 1}, {560, kTouchHeight}, {0, -248}, "RESUME", kMint);
  resume->onClick.AddListener([ui] { ui->ClosePausePanel(); });
  // The HUD calls the switch's Init when it starts.
  b.SoundToggle(&pauseBox->object(), {560, kTouchHeight}, {0, -408})->onToggle.AddListener([ui] { ui->ToggleSound(); });
  Button* toMenu = b.PillButton(&pauseBox->object(), "PauseMenuButton", {0.5f, 1}, {560, kTouchHeight}, {0, -568}, "MENU", kGold);
  toMenu->onClick.AddListener([ui] {
    ui->ClosePausePanel();
    ui->sceneAnim->LoadScene(kMenuSceneIndex);
  });
  if (Game::chillMode) {
    Button* end = b.PillButton(&pauseBox->object(), "EndRunButton", {0.5f, 1}, {560, kTouchHeight}, {0, -728}, "END RUN", kCoral);
    Game* g = &game;
    end->onClick.AddListener([ui, g] {
      ui->ClosePausePanel();
      g->Lose();
    });
  }
  ui->pausePanel->SetActive(false);
  ui->pauseButton->onClick.AddListener([ui] { ui->OpenPausePanel(); });
  return resume;
}

// The tutorial panel, hidden as saved; the wave loop shows it when a run asks for it.
// Returns its dismiss control.
Button* BuildTutorialPanel(UiBuilder& b, const GameContent& content, Game& game, PlayHud& hud,
                           std::vector<RectTransform*>& safeAreas) {
  RectTransform* tutorialLayer = b.Fill(nullptr, "Tutorial");
  b.Image(tutorialLayer, {0, 0, 0, 0.35f});
  RectTransform* safe = b.Fill(&tutorialLayer->object(), "SafeArea");
  safeAreas.push_back(safe);
  RectTransform* tutorialBox = b.At(&safe->object(), "Box", {0.5f, 0.5f}, {880, 560}, {0, -120});
  b.PanelImage(tutorialBox, kPanel);
  RectTransform* textRect = b.Rect(&tutorialBox->object(), "Text");
  textRect->Stretch(64, 232, 64, 56);
  Label* message = b.Text(textRect, "", kSmallSize, kInk, FontWeight::Medium);
  message->wrap = true;
  Button* next = b.PillButton(&tutorialBox->object(), "TutorialNext", {0.5f, 0}, {440, kTouchHeight}, {0, 64}, "GOT IT", kMint);
  tutorialLayer->object().SetActive(false);
  auto* tutorial = hud.tutorial = tutorialLayer->object().AddBehaviour<Tutorial>();
  tutorial->msgs = content.tutorialMessages;
  tutorial->text = message;
  tutorial->game = &game;
  next->onClick.AddListener([tutorial] { tutorial->Next(); });
  game.tutorial = tutorial;
  return next;
}

}  // namespace

void ShowPopRewards(Controls& controls, GameUI& ui) {
  controls.onPop.AddListener([hud = Weak<GameUI>(&ui)](int32_t reward, Vec3 at) {
    if (hud) hud->VisualFeedback(reward, at);
  });
}

PlayHud BuildPlayHud(Scene& scene, const GameContent& content, Game& game) {
  Object& root = scene.CreateObject("HUD");
  auto* canvas = root.AddBehaviour<Canvas>();
  // The HUD's controls and labels sit in a phone-shaped column inside the safe area
  // ("SafeArea", fitted by the SafeArea behaviour); the pop-up, the dimming layers and the
  // cover use the whole screen.
  UiBuilder screen(scene, root, content.hud);
  RectTransform* safe = screen.Fill(nullptr, "SafeArea");
  std::vector<RectTransform*> safeAreas{safe};
  RectTransform* column = screen.Column(&safe->object());
  UiBuilder b(scene, column->object(), content.hud, screen.icons());
  PlayHud hud;
  hud.safeArea = safe;
  hud.column = column;
  GameUI* ui = hud.ui = root.AddBehaviour<GameUI>();
  ui->canvas = canvas;
  game.gameUI = ui;

  // Top strip: cash on the left, pause on the right, the wave title between.
  ui->cashText = b.Text(b.At(nullptr, "Cash", {0, 1}, {400, 112}, {56, -40}), "", kTextSize, kGold,
                        FontWeight::Bold, TextAnchor::MiddleLeft);
  ui->waveNumber = b.Text(b.At(nullptr, "WaveNumber", {0.5f, 1}, {640, 120}, {0, -176}), "", kTitleSize, kInk);
  RectTransform* pause = b.At(nullptr, "PauseButton", {1, 1}, {kTouchHeight, kTouchHeight}, {-48, -28});
  b.Image(pause, kInk, content.hud.pause);
  ui->pauseButton = UiBuilder::Traced(pause->object().AddBehaviour<Button>(), "PauseButton");
  ui->pauseButton->interactable = false;  // the HUD offers it once the opening cover is gone

  ui->waveTimerSlider = Bar(b, "WaveTimer", 312, kMint, &ui->waveTimerSliderFill);
  ui->waveTimerSliderGradient.SetKeys({{0, kCoral}, {0.45f, kGold}, {1, kMint}});
  ui->waveCompletionSlider = Bar(b, "WaveQuota", 384, kViolet, nullptr);
  ClockIcon(b, *ui->waveTimerSlider->object().GetBehaviour<RectTransform>());
  BubbleIcon(b, *ui->waveCompletionSlider->object().GetBehaviour<RectTransform>());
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
  // It reads at arm's length: title-sized gold over a dark shadow (the indicator's own
  // label, drawn first) a few units down and to the right.
  RectTransform* indicator = screen.At(nullptr, "CashPopUp", {0, 0}, {480, 128});
  indicator->pivot = {0.5f, 0.5f};
  screen.Text(indicator, "", kTitleSize, kPopUpShadow);
  RectTransform* face = screen.Fill(&indicator->object(), "Text");
  face->anchoredPosition = {-6, 6};
  screen.Text(face, "", kTitleSize, kGold);
  indicator->object().AddBehaviour<GroupAlpha>()->blocksTouches = false;
  indicator->object().SetActive(false);
  ui->indicator = indicator;

  // The rule that keeps every state of the run one the player can leave:
  //   - a change of scene, once begun, always finishes: the cover runs on unscaled time,
  //     takes every touch while it grows, and no tutorial message can stop time after it;
  //   - the pause control is not offered while the cover runs nor once the run is lost;
  //   - a panel that stops game time (pause, tutorial) is drawn above every other panel and
  //     the cover, and shows the control that starts time again.
  // Hence the order below: the game-over panel, then the cover, then the two panels that
  // stop time, each drawn over what was built before it.
  Button* overMenu = BuildGameOver(b, *ui);
  ui->sceneAnim = screen.SceneCover();
  Button* resume = BuildPausePanel(screen, *ui, game, safeAreas);
  Button* next = BuildTutorialPanel(screen, content, game, hud, safeAreas);
  root.AddBehaviour<SafeArea>()->panels = safeAreas;

  // The device's back press: the message's control, RESUME, the game-over panel's MENU or
  // the pause control, whichever a finger could press (nothing while the cover leaves).
  root.AddBehaviour<BackPress>()->controls = {next, resume, overMenu, ui->pauseButton};
  return hud;
}