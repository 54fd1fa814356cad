#pragma once
// ViewTabs: the bottom bar's three buttons as tabs that show which view is current. The
// current view's button wears its own colour with dark ink; the other two a dim pill with
// their colour in the ink, so no view's button looks selected in another view. It reads
// the view from the slide menu each frame. The menu scene builds it on the bar.

#include <array>

#include "platform/behaviour.h"
#include "platform/math.h"

class Label;
class SlideMenu;
class UiImage;

class ViewTabs : public Behaviour {
 public:
  struct Tab {
    UiImage* pill = nullptr;
    Label* label = nullptr;
    Color color;  // the tab's own colour
  };

  SlideMenu* slide = nullptr;
  std::array<Tab, 3> tabs;  // the left panel's, home's and the right panel's
  Color currentInk{0.1f, 0.12f, 0.24f, 1};
  Color otherPill{0.16f, 0.2f, 0.36f, 1};

  // The tab of a view (-1 left, 0 home, 1 right).
  static int TabOf(int menu) { return menu < 0 ? 0 : menu > 0 ? 2 : 1; }

 protected:
  void Start() override { Update(); }
  void Update() override;
};
