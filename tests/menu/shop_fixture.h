#pragma once
// A menu-like scene for the shop tests: one canvas with a shop panel on it, built by the
// game's own panel builder over a small content of the test's choosing, and an in-memory
// store.

#include <memory>
#include <string>
#include <vector>

#include "gameplay/game.h"
#include "platform/button.h"
#include "platform/memory_saved_values.h"
#include "platform/saved_values.h"
#include "platform/ui/label.h"
#include "scenes/content.h"
#include "tests/platform/ui/ui_fixture.h"

class ShopFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    content.hud = LoadHudSprites(std::string(POPWAVE_SOURCE_DIR) + "/content");
    Game::upgradeValues.clear();
  }
  void TearDown() override {
    Game::upgradeValues.clear();
    SavedValues::Install(std::move(previousStore));
    UiFixture::TearDown();
  }

  // Loads a scene whose canvas holds what build makes, then runs the first frame (the
  // shop starts in it).
  void Open(std::function<void(Object& canvasObject)> makePanel) {
    Load([makePanel](Scene& scene) {
      Object* canvasObject = &scene.FindFirst<Canvas>()->object();
      makePanel(*canvasObject);
    });
    Frame();
  }

  // The label's object swells during the no-cash feedback.
  static bool Swelling(const Label* label) { return label->object().localScale().x > 1.01f; }

  GameContent content;
  std::unique_ptr<SavedValues> previousStore;
};
