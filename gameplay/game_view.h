#pragma once
// GameView: what the wave loop shows on the play scene's interface and asks of it. The
// model owns this contract and the heads-up display (play_ui's GameUI) implements it, so
// the wave loop decides every value shown without knowing how it is drawn. The scene sets
// Game::gameUI to the display it builds; the display outlives the wave loop's use of it.

#include <cstdint>
#include <optional>

class Object;

class GameView {
 public:
  virtual ~GameView() = default;

  // The title of the wave under way ("WAVE n").
  virtual void ShowWaveNumber(int32_t wave) = 0;
  // The two wave bars, each in [0, 1]: time left of the wave and the share of the quota met.
  virtual void ShowWaveBars(float timeLeft, float quotaMet) = 0;
  // The quota bar as it stands, read back so that it moves on from where it is; none when
  // the display has no quota bar.
  virtual std::optional<float> ShownQuotaBar() const = 0;
  // Chill mode: no waves, so neither their bars nor the banner that waits for the next one.
  virtual void HideWaveBars() = 0;
  // The banner shown between waves, its group alpha run from `from` to `to` at speed
  // (progress per second of game time), starting on the next frame.
  virtual void FadeWaveBanner(float from, float to, float speed) = 0;
  virtual void ShowBossBanner(bool shown) = 0;
  // The run is lost: the game-over panel's texts, and the pause control withdrawn (the
  // panel is the way on). The panel itself grows in through the caller's tween.
  virtual void ShowGameOver(int32_t wave, int32_t bestWave, int32_t cashEarned) = 0;
  // The game-over panel's object, or null when the display has none.
  virtual Object* GameOverPanel() const = 0;
  // Leaves for the scene of that index through the scene's cover (0 is the menu).
  virtual void LoadScene(int scene) = 0;
  // The cover has begun to take this scene away.
  virtual bool SceneLeaving() const = 0;
};
