#pragma once
// The effect contract lives beside the enemy that drives it (gameplay/effect.h); this
// header only forwards there for code that still names the old place.

#include "gameplay/effect.h"
