#include "platform/window/internal/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler xlib_handler = nullptr;

int handle_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return xlib_handler ? xlib_handler(display, error) : 0;
}

}  // namespace

void tolerate_late_wakeups_of_destroyed_windows() {
    if (xlib_handler) return;
    XInitThreads();  // SDL uses Xlib from more than one thread; this comes first
    xlib_handler = XSetErrorHandler(handle_x_error);
}
