// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// The session bus that this session is set up to use, which is where its keyring is. It is the
// one GLib connects to (g_dbus_address_get_for_bus_sync, GLib 2.74), found the same way short of
// starting a bus:
//
//   - DBUS_SESSION_BUS_ADDRESS set and not empty: that address, whether or not a bus still
//     answers there. A bus that has ended leaves it behind in a terminal multiplexer after the
//     user logged in again, under su or sudo, or when the bus crashed.
//   - DBUS_SESSION_BUS_ADDRESS set but empty: none. GLib connects to no bus then, and looks
//     nowhere else; an empty address is how a session says that it has no bus.
//   - DBUS_SESSION_BUS_ADDRESS unset: $XDG_RUNTIME_DIR/bus if it is a socket of this user, the
//     bus that the user's login sessions share; anything else there, GLib passes over, and so does
//     this. Without XDG_RUNTIME_DIR, GLib looks in the user's cache folder ($XDG_CACHE_HOME, else
//     ~/.cache), and so does this.
//
// GLib's last resort, X11 autolaunch (dbus-launch), is not a bus that the session set up: it
// starts one of its own for an X display, on which no keyring of the user's waits. So a session
// with none of the above has no session bus, and no keyring; the keyring is not asked at all then,
// so that nothing is started on its behalf.
struct SessionBus {
    bool configured = false;
    // Where it is, as the user would look for it: the address, or the socket's path.
    QString where;
};

SessionBus configuredSessionBus();

} // namespace quellmark
