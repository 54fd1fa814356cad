#pragma once
// How far content may go where a value reaches the physics engine or the renderer: every
// size, scale, offset, mass and speed a content file gives is checked against these at
// load, so that no file can make Box2D give up (it aborts on a body billions of units
// across) or the renderer draw quads the size of a continent. The play field is 10 units
// tall; each limit is far past anything the game looks right with.

namespace content_limits {
// A length in world units: a collider's radius or offset, an enemy's size, a particle's.
inline constexpr float kMaxSize = 100;
// A template's position, in world units from its parent.
inline constexpr float kMaxPosition = 1000;
// A scale factor on any axis, either sign (a negative one mirrors).
inline constexpr float kMaxScale = 100;
// A body's mass, in kilograms (the enemies weigh 1 to 5).
inline constexpr float kMaxMass = 10000;
// A speed in units or degrees per second, and an acceleration in units per second squared.
inline constexpr float kMaxSpeed = 1000;
// Drag, friction, and a gravity scale on a body.
inline constexpr float kMaxDrag = 1000;
// How many texture pixels make one unit of a tiled background: a range in which a screen
// takes one to a few thousand tiles.
inline constexpr float kMinPixelsPerUnit = 0.01f;
inline constexpr float kMaxPixelsPerUnit = 100;
}  // namespace content_limits
