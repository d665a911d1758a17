/*
 * Turns game controllers into arrow-key presses. update() has SDL read the devices and queue
 * events, and press_from_event() then takes those events one by one, opening or dropping a Pad or
 * returning a key. A stick event carries a single axis, so each Pad remembers both and lets its
 * StickPresses decide whether the lean is a new press.
 */
#include "platform/window/internal/game_controller.h"

#include <SDL.h>

#include <cstdlib>

#include "config/controls.h"

std::optional<Key> stick_direction(int x, int y, int dead_zone) {
    if (std::abs(x) <= dead_zone && std::abs(y) <= dead_zone) return std::nullopt;
    // A perfect diagonal counts as horizontal: (20000, 20000) with a dead zone of 8000 gives
    // Right.
    if (std::abs(x) >= std::abs(y)) return x > 0 ? Key::Right : Key::Left;
    return y > 0 ? Key::Down : Key::Up;
}

StickPresses::StickPresses(int dead_zone) : dead_zone_(dead_zone) {}

std::optional<Key> StickPresses::move(int x, int y) {
    const auto leaning = stick_direction(x, y, dead_zone_);
    if (!leaning) {
        // With a dead zone of 8000, a stick held at 9000 that drops to 5000 is still held, and
        // going back to 9000 is no new press. At 4000 or less on both axes it lets go.
        if (!stick_direction(x, y, dead_zone_ / 2)) held_.reset();
        return std::nullopt;
    }
    // A new direction needs no return to the centre: swinging from right to up is a second press.
    if (leaning == held_) return std::nullopt;
    held_ = leaning;
    return leaning;
}

struct GameControllers::Pad {
    // The deleter closes the controller when its Pad is erased.
    std::unique_ptr<SDL_GameController, decltype(&SDL_GameControllerClose)> controller{nullptr,
                                                                                       SDL_GameControllerClose};
    int x = 0;
    int y = 0;
    StickPresses stick{STICK_DEAD_ZONE};
};

namespace {

std::optional<Key> key_from_dpad(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
        default: return std::nullopt;
    }
}

}  // namespace

GameControllers::GameControllers() {
    // Stops SDL's event pump from reading controllers by itself, which leaves the reading to
    // update().
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

GameControllers::~GameControllers() {
    // Controllers close before the subsystem they belong to stops.
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL announces the controllers present at start as plugged in, so this is the one way in.
void GameControllers::open(int device_index) {
    auto pad = std::make_unique<Pad>();
    pad->controller.reset(SDL_GameControllerOpen(device_index));
    if (!pad->controller) return;
    // The device index serves only for opening; later events name the controller by its instance
    // id.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad->controller.get()));
    // If this controller is already in, its first Pad stays, with its held direction, and the new
    // one is closed.
    pads_.try_emplace(id, std::move(pad));
}

void GameControllers::close(int instance_id) { pads_.erase(instance_id); }

void GameControllers::update(double now) {
    if (!started_ || (pads_.empty() && now < next_scan_)) return;
    // Moved on by every read, so after the last controller goes the next look waits out the rest
    // of the interval.
    next_scan_ = now + CONTROLLER_SCAN_SECONDS;
    SDL_GameControllerUpdate();
}

std::optional<Key> GameControllers::press_from_event(const void* raw) {
    const auto& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here the field is a device index; in the other events it is an instance id.
            open(event.cdevice.which);
            return std::nullopt;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return std::nullopt;
        case SDL_CONTROLLERBUTTONDOWN:
            return pads_.contains(event.cbutton.which) ? key_from_dpad(event.cbutton.button) : std::nullopt;
        case SDL_CONTROLLERAXISMOTION: {
            const auto pad = pads_.find(event.caxis.which);
            if (pad == pads_.end()) return std::nullopt;
            Pad& p = *pad->second;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                p.x = event.caxis.value;
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                p.y = event.caxis.value;
            } else {
                return std::nullopt;
            }
            return p.stick.move(p.x, p.y);
        }
        default:
            return std::nullopt;
    }
}
