#pragma once

#include "platform/internal.h"

// SDL wakes its wait for events by sending an event to the window from a second connection
// to the X server. When the window is destroyed before the server takes that event, as when
// the player leaves at once, the send fails with BadWindow, and Xlib's default handler ends
// the process with status 1 as SDL closes that connection. Installed before the video system
// starts (SDL keeps it and puts it back when it stops), this handler lets exactly that error
// pass and hands every other one to Xlib's own.
void tolerate_late_wakeups_of_destroyed_windows();
