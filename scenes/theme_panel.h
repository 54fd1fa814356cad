#pragma once
// The theme shop's panel, built in code: a title, the cash label and a scroll view whose
// rows of three tiles the shop creates from its templates when it starts.

struct GameContent;
class Object;
class ThemeUI;

// Builds the panel as a child of parent, stretched over it, with the theme list of
// content, and returns its shop behaviour (on the panel's own object, whose local x scale
// decides whether the list can be dragged).
ThemeUI& BuildThemePanel(Object& parent, const GameContent& content);
