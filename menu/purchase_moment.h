#pragma once
// The short moment of a purchase that went through in a shop: the "purchase" sound and a
// bounce of what was bought (a cell or a tile swells by a tenth and settles in about a
// third of a second of game time). The shop that calls it owns the routine.

#include "platform/routine.h"

class Behaviour;
class Object;

namespace purchase_moment {

// How far the bought item swells at the top of the bounce, and how long the bounce lasts.
constexpr float kSwell = 1.1f;
constexpr float kSeconds = 0.32f;

// Plays the sound and starts the bounce of item on shop.
void Play(Behaviour& shop, Object& item);

}  // namespace purchase_moment
