/*
 * Ties each effect class to a string name in BehaviourRegistry. The names are plain literals, so
 * renaming a class does not change its key, and a new effect needs both its include and a line
 * here. HangAcrossTop has no entry because Mask adds it directly by type.
 */
#include "themes/register_effects.h"

#include "platform/behaviour_registry.h"
#include "themes/effects/alien.h"
#include "themes/effects/blackhole.h"
#include "themes/effects/bomb.h"
#include "themes/effects/bubble.h"
#include "themes/effects/eyeball.h"
#include "themes/effects/faces.h"
#include "themes/effects/knob.h"
#include "themes/effects/mask.h"
#include "themes/effects/mouth.h"
#include "themes/effects/noise.h"
#include "themes/effects/robot.h"
#include "themes/effects/square.h"
#include "themes/effects/transparent.h"

// Registers types only; no effect object is created here by this function's own code.
void RegisterGameBehaviours() {
  BehaviourRegistry::Register<Alien>("Alien");
  BehaviourRegistry::Register<Blackhole>("Blackhole");
  BehaviourRegistry::Register<Bomb>("Bomb");
  BehaviourRegistry::Register<Bubble>("Bubble");
  BehaviourRegistry::Register<Eyeball>("Eyeball");
  BehaviourRegistry::Register<Faces>("Faces");
  BehaviourRegistry::Register<Knob>("Knob");
  BehaviourRegistry::Register<Mask>("Mask");
  BehaviourRegistry::Register<Mouth>("Mouth");
  BehaviourRegistry::Register<Noise>("Noise");
  BehaviourRegistry::Register<Robot>("Robot");
  BehaviourRegistry::Register<Square>("Square");
  BehaviourRegistry::Register<Transparent>("Transparent");
}
