/*
 * Attaches a virtual controller to SDL and feeds it button and axis states, which SDL turns into
 * events when it next updates its joysticks.
 */
#include "virtual_pad.h"

#include <SDL.h>

VirtualPad::VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    // If attaching or opening fails, joystick_ stays null and plugged() is false.
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
}

VirtualPad::~VirtualPad() { unplug(); }

void VirtualPad::button(int which, bool down) { SDL_JoystickSetVirtualButton(joystick_, which, down); }

void VirtualPad::axis(int which, int value) { SDL_JoystickSetVirtualAxis(joystick_, which, static_cast<Sint16>(value)); }

void VirtualPad::unplug() {
    // Makes a second call do nothing, such as the destructor's after an explicit unplug().
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
}

ControllerInputWithoutFocus::ControllerInputWithoutFocus() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

ControllerInputWithoutFocus::~ControllerInputWithoutFocus() { SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS); }
