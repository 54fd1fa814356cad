#pragma once
// The play scene's interface, built over the play field: the HUD (cash, wave title, timer
// and quota bars, wave and boss banners, pause button, cash pop-up), the pause panel, the
// game-over panel, the tutorial panel and the scene cover. Controls are named objects, so
// traces and touch scripts can name them:
//
//   PauseButton, ResumeButton, SoundToggle, PauseMenuButton, EndRunButton (chill mode
//   only), PlayAgainButton, GameOverMenuButton, TutorialNext

class Controls;
class RectTransform;
class Game;
class GameUI;
class Scene;
class Tutorial;
struct GameContent;

struct PlayHud {
  GameUI* ui = nullptr;
  Tutorial* tutorial = nullptr;
  // The HUD's panel fitted to the safe area ("SafeArea", a child of the HUD's canvas), and
  // the phone-shaped column in it that holds the top strip, the bars, the banners and the
  // game-over panel. What draws over the field in canvas units goes under one of them.
  RectTransform* safeArea = nullptr;
  RectTransform* column = nullptr;
};

// Builds the interface and wires it to game, whose gameUI and tutorial it sets.
PlayHud BuildPlayHud(Scene& scene, const GameContent& content, Game& game);

// Every pop that controls' wave loop pays for rises from the field as ui's cash pop-up.
void ShowPopRewards(Controls& controls, GameUI& ui);
