#pragma once

// The process around the game. Provides:
//   environment_variable()   an environment variable's value (environment.h)
//   ExitHooks                actions run once when the program ends (exit_hooks.h)
// leak_suppressions.cpp goes into the game's executable alone.

#include "platform/process/environment.h"
#include "platform/process/exit_hooks.h"
