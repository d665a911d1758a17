#pragma once

// The window, its event loop and input. Provides:
//   Window, EventLayer, LayerHandle   the window, its loop and pushed input handlers (window.h)
//   Key, Modifiers, MouseButton       input the game tells apart (input.h)
//   Clock, SteadyClock                time read by the loop (clock.h)
//   TimerQueue, TimerHandle           interval timers on the loop's thread (timer_queue.h)
//   use_headless_drivers()            SDL's dummy drivers for tests and benchmarks (headless.h)
//   FrameStats                        frame timing records for the benchmarks (frame_stats.h)
// Internal (internal/): fitting the window to the display, game controllers, the X display's
// connection and errors. The SDL window lives behind Window's private Impl.

#include "platform/window/clock.h"
#include "platform/window/frame_stats.h"
#include "platform/window/headless.h"
#include "platform/window/input.h"
#include "platform/window/timer_queue.h"
#include "platform/window/window.h"
