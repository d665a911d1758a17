/*
 * Overwrites the variables SDL reads when it starts video and audio, so it must be called before
 * then.
 */
#include "platform/headless.h"

#include <SDL.h>

void use_headless_drivers() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}
