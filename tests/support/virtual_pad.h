#pragma once

// SDL's virtual joystick, described as a game controller with the standard buttons and axes
// (numbered as SDL_GameControllerButton and SDL_GameControllerAxis). Plugged in while it
// lives. Construct a ControllerInputWithoutFocus before the window that should see it.
class VirtualPad {
public:
    VirtualPad();
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    void button(int sdl_controller_button, bool down);
    void axis(int sdl_controller_axis, int value);
    void unplug();

private:
    int index_ = -1;
    struct _SDL_Joystick* joystick_ = nullptr;
};

// SDL drops controller input while none of the program's windows has the keyboard focus,
// and a window on the dummy driver never gets it.
struct ControllerInputWithoutFocus {
    ControllerInputWithoutFocus();
    ~ControllerInputWithoutFocus();
};
