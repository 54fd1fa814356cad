/*
 * Recolours the three tabs each frame from the slide menu's view; without a slide menu, view 0
 * makes the middle tab current.
 */
#include "menu/view_tabs.h"

#include "menu/slide_menu.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"

void ViewTabs::Update() {
  const int current = TabOf(slide ? slide->menu() : 0);
  for (int i = 0; i < 3; ++i) {
    const Tab& tab = tabs[static_cast<size_t>(i)];
    const bool on = i == current;
    if (tab.pill) tab.pill->color = on ? tab.color : otherPill;
    if (tab.label) tab.label->color = on ? currentInk : tab.color;
  }
}
