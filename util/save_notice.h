#pragma once
// SaveNotice: a small line at the top of the screen telling the player that their
// progress cannot be saved right now (the save store says it cannot: a read-only file or
// folder, a full disk, a save another program holds). It fades in when saving stops
// working and out once it works again, on real time so that a paused game shows it too,
// and never takes a touch: everything under it works as before.
//
// Put it on an object under a canvas (the menu's). It uses a Label on its object or its
// children, or builds one over a translucent backing (a sliced image of backing when
// given, else a plain one). The scene that builds it owns it.

#include <string>

#include "platform/behaviour.h"
#include "platform/sprite.h"
#include "platform/ui/ui_image.h"

class GroupAlpha;
class Label;

class SaveNotice : public Behaviour {
 public:
  std::string text = "Progress can't be saved right now";
  SpriteRef backing;         // a pill shape for the backing it builds; null: a plain rect
  UiBorder backingBorder{48, 48, 48, 48};  // the backing's slices, in canvas units
  float fadeSeconds = 0.3f;  // in and out

  // How far it is shown: 0 hidden, 1 fully shown.
  float shown() const { return shown_; }
  Label* label() const { return label_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Build();
  void Show(float amount);

  Label* label_ = nullptr;
  GroupAlpha* group_ = nullptr;
  // The child that holds the label (and the backing it built), shown only while the notice
  // is; null when the label is on this object.
  Object* content_ = nullptr;
  float shown_ = 0;
};
