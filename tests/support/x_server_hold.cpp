/*
 * Opens a connection to the default display on construction, closing it on destruction.
 */
#include "support/x_server_hold.hpp"

#include <X11/Xlib.h>

XServerHold::XServerHold() : display_(XOpenDisplay(nullptr)) {}

XServerHold::~XServerHold()
{
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}
