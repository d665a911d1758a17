#pragma once

// How far a game controller's left stick must lean (of 32767) before it counts as a
// direction: worn sticks rest a little off centre.
inline constexpr int STICK_DEAD_ZONE = 12000;

// With no controller in, how often SDL looks for one being plugged in: each look polls the
// system's device sockets, too dear to do every frame for a pad that is rarely there.
inline constexpr double CONTROLLER_SCAN_SECONDS = 0.25;
