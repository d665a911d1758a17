#pragma once

// How far a game controller's left stick must lean (of 32767) before it counts as a
// direction: worn sticks rest a little off centre.
inline constexpr int STICK_DEAD_ZONE = 12000;
