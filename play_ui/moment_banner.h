#pragma once
// MomentBanner: the short banner and sound of each moment of a run (a wave cleared, a new
// best wave, a boss wave, a lost run). A banner pops in, holds and fades, about 1.3 s of
// game time; moments that come together (a boss wave that is also a new best) show one
// after the other. The banner hides while game time stands still (pause, a tutorial
// message) and once the scene cover takes the scene away, so nothing is drawn over a panel
// that stops time. The scene builds the banner and gives each moment its look; the
// behaviour sits on the layer that holds the banner. Owned by the play scene's HUD.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "gameplay/game.h"
#include "platform/behaviour.h"
#include "platform/math.h"

class GameView;
class Label;
class Object;
class UiImage;

class MomentBanner : public Behaviour {
 public:
  struct Look {
    std::string text;   // "{wave}" stands for the wave's number
    Color color;        // the banner's pill
    std::string sound;  // played at pitch 1 when it shows
    float y = 0;        // the banner's anchored height, clear of what the moment brings up
  };
  static constexpr float kPopInSeconds = 0.16f;
  static constexpr float kHoldSeconds = 0.8f;
  static constexpr float kFadeSeconds = 0.34f;
  static constexpr size_t kMaxWaiting = 3;

  Object* banner = nullptr;  // a child of this object, hidden at rest
  UiImage* pill = nullptr;
  Label* label = nullptr;
  const GameView* view = nullptr;  // whether the scene is being left
  std::array<Look, 4> looks;       // by Game::Moment

  // Queues the moment's banner (a full queue drops the oldest waiting one).
  void Show(Game::Moment moment, int32_t wave);

  bool Showing() const { return showing_; }
  // The text a look shows for a wave.
  static std::string TextFor(const Look& look, int32_t wave);

 protected:
  void Update() override;

 private:
  void Begin(Game::Moment moment, int32_t wave);

  struct Waiting {
    Game::Moment moment;
    int32_t wave;
  };
  std::deque<Waiting> waiting_;
  bool showing_ = false;
  float elapsed_ = 0;
};
