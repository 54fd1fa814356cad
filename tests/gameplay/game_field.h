#pragma once
// The play field with the wave loop and the play scene's interface around it: the HUD
// with its labels, bars, banners, game-over panel and pop-up, the transition cover, and
// the tutorial panel (hidden, as saved). Scene 1 is an empty scene to leave for.

#include "gameplay/game.h"
#include "util/toggle_button.h"
#include "platform/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "play_ui/game_ui.h"
#include "play_ui/scene_animation.h"
#include "play_ui/tutorial.h"
#include "scenes/play_hud.h"
#include "tests/gameplay/play_field.h"

class GameField : public PlayField {
 protected:
  void SetUp() override {
    Time::SetTimeScale(1);
    Tutorial::doTutorial = false;
    Game::chillMode = false;
    PlayField::SetUp();
    engine.AddScene(1, "elsewhere", [](Scene& scene) { scene.CreateObject("Main Camera").AddBehaviour<Camera>(); });
    // Tests that want another first wave set slot 3 before the first frame, when the game
    // starts; the tutorial is not asked for unless a test says so.
  }

  void TearDown() override {
    PlayField::TearDown();
    Time::SetTimeScale(1);
    Tutorial::doTutorial = false;
    Game::chillMode = false;
  }

  Label* MakeLabel(Scene& scene, const char* name, Object* parent) {
    Object& o = scene.CreateObject(name, parent);
    o.AddBehaviour<RectTransform>();
    return o.AddBehaviour<Label>();
  }
  Object& MakeRect(Scene& scene, const char* name, Object* parent) {
    Object& o = scene.CreateObject(name, parent);
    o.AddBehaviour<RectTransform>();
    return o;
  }

  void Build(Scene& scene) override {
    PlayField::Build(scene);
    Object& hud = scene.CreateObject("HUD");
    ui = hud.AddBehaviour<GameUI>();
    ui->canvas = hud.AddBehaviour<Canvas>();
    ui->waveNumber = MakeLabel(scene, "WaveNumber", &hud);
    ui->waveTimerSlider = MakeRect(scene, "WaveTimer", &hud).AddBehaviour<Slider>();
    ui->waveTimerSliderFill = MakeRect(scene, "Fill", &ui->waveTimerSlider->object()).AddBehaviour<UiImage>();
    ui->waveTimerSliderGradient.SetKeys({{0, Color::Red()}, {1, Color::White()}});
    ui->waveCompletionSlider = MakeRect(scene, "WaveQuota", &hud).AddBehaviour<Slider>();
    ui->waveBanner = MakeRect(scene, "WaveBanner", &hud).AddBehaviour<GroupAlpha>();
    ui->cashText = MakeLabel(scene, "Cash", &hud);
    ui->bossWaveBanner = &MakeRect(scene, "BossBanner", &hud);
    ui->bossWaveBanner->SetActive(false);
    ui->gameover = &MakeRect(scene, "GameOver", &hud);
    ui->wave = MakeLabel(scene, "Wave", ui->gameover);
    ui->bestWave = MakeLabel(scene, "Best", ui->gameover);
    ui->cashEarned = MakeLabel(scene, "CashEarned", ui->gameover);
    ui->gameover->SetActive(false);
    Object& popUp = MakeRect(scene, "PopUp", &hud);
    ui->indicator = popUp.GetBehaviour<RectTransform>();
    ui->indicator->SetAnchorPoint({0, 0}, {300, 100});
    popUpText = popUp.AddBehaviour<Label>();
    popUpAlpha = popUp.AddBehaviour<GroupAlpha>();
    popUp.SetActive(false);
    Object& cover = MakeRect(scene, "Cover", &hud);
    ui->sceneAnim = cover.AddBehaviour<SceneAnimation>();

    Object& panel = scene.CreateObject("Tutorial");
    panel.SetActive(false);
    tutorial = panel.AddBehaviour<Tutorial>();
    tutorial->msgs = {"first", "second", "boss"};
    tutorial->text = MakeLabel(scene, "Text", &panel);

    Object& gameObject = scene.CreateObject("Game");
    game = gameObject.AddBehaviour<Game>();
    game->spawner = spawner;
    game->gameUI = ui;
    game->tutorial = tutorial;
    tutorial->game = game;
    controls->game = game;
    ShowPopRewards(*controls, *ui);
  }

  // Replaces the field with a fresh one, which starts at the next frame: set the values a
  // game reads when it starts (slot 3, chill mode, the tutorial flag) between the two.
  void Reload() {
    engine.LoadScene(0);
    Frame();  // the old field's last frame; the new one is built at its end
  }

  // Frames until the wave timer has run the given seconds of the current wave, or the
  // wave has ended (the timer then counts the pause).
  void RunWaveTo(float seconds) {
    for (int n = 0; n < 10000 && !game->waveIntermission() && game->waveTimer() < seconds - 1e-4f; ++n) Frame();
  }

  float TimerBar() const { return ui->waveTimerSlider->value; }
  float QuotaBar() const { return ui->waveCompletionSlider->value; }
  Object& PopUp() const { return ui->indicator->object(); }

  GameUI* ui = nullptr;
  Label* popUpText = nullptr;
  GroupAlpha* popUpAlpha = nullptr;
  Game* game = nullptr;
  Tutorial* tutorial = nullptr;
};
