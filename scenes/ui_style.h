#pragma once
// The game's look, one definition each: the palette, the type scale and the two sliced
// shapes. Sizes are canvas units on the 1080 x 1920 reference, spacing on an 8-unit grid.
// The scene builders (HUD, menu, shops, UI gallery) draw with these; a builder that needs
// a value of its own keeps it as a named constant in its own file.

#include "platform/math.h"
#include "platform/ui/ui_image.h"

namespace ui_style {

// The type scale.
constexpr float kLogoSize = 200;
constexpr float kTitleSize = 88;
constexpr float kTextSize = 56;
constexpr float kSmallSize = 44;
constexpr float kTinySize = 36;

// The least height of anything a finger presses: 44 CSS px on a phone 360 CSS px wide,
// the narrowest common one (its canvas is 1080 units wide, 3 units to a CSS px).
constexpr float kTouchHeight = 136;

// The nine-slice borders of the pill and panel sprites.
constexpr UiBorder kPillBorder{64, 64, 64, 64};
constexpr UiBorder kPanelBorder{48, 48, 48, 48};

// Text on dark ground, quieter text, and text on a coloured pill.
constexpr Color kInk{0.96f, 0.97f, 1.0f, 1};
constexpr Color kSoftInk{0.72f, 0.76f, 0.9f, 1};
constexpr Color kButtonInk{0.1f, 0.12f, 0.24f, 1};
// Grounds: a panel or card, the darker sheet under a side panel, a bar's empty track, the
// dimming layer that keeps touches from what lies under it, and the scene cover.
constexpr Color kPanel{0.16f, 0.2f, 0.36f, 1};
constexpr Color kSheet{0.09f, 0.11f, 0.22f, 1};
constexpr Color kTrack{0.05f, 0.07f, 0.16f, 0.65f};
constexpr Color kDim{0.02f, 0.03f, 0.08f, 0.6f};
constexpr Color kCover{0.07f, 0.08f, 0.17f, 1};
// A switch that is off, and a price the cash does not cover yet: a dim pill.
constexpr Color kOffPill{0.24f, 0.27f, 0.42f, 1};
// The accents.
constexpr Color kSky{0.29f, 0.65f, 0.94f, 1};
constexpr Color kMint{0.27f, 0.81f, 0.62f, 1};
constexpr Color kGold{0.98f, 0.73f, 0.18f, 1};
constexpr Color kCoral{0.96f, 0.43f, 0.34f, 1};
constexpr Color kViolet{0.55f, 0.41f, 0.92f, 1};

}  // namespace ui_style
