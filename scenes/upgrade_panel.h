#pragma once
// The upgrade shop's panel, built in code: a title, the cash label and a scroll view whose
// rows (two upgrade cells each) the shop creates from its row template when it starts.

struct GameContent;
class Object;
class UpgradeUI;

// Builds the panel as a child of parent, stretched over it, with the upgrade table of
// content, and returns its shop behaviour (on the panel's own object).
UpgradeUI& BuildUpgradePanel(Object& parent, const GameContent& content);
