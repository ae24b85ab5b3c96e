#pragma once

#include <QByteArray>
#include <chrono>
#include <string>

// Whether a display server takes this client, asked within a deadline. A server that is stopped
// (SIGSTOP, a debugger) still takes connections, which the kernel queues for it, but never
// answers them; xcb and libwayland, and Qt through them, would wait for it for as long as it is
// stopped. So each probe opens a socket of its own, sends the protocol's first request and waits
// for any answer only until the deadline.
namespace DisplayServerProbe {

// The X server `display` names (":0", "unix:1", "host:10.0") answers the connection setup by
// `wait`, and then xcb connects to it (its authorization included).
bool xServerAnswers(const QByteArray& display, std::chrono::milliseconds wait);

// An X server resets when its last client leaves and drops the connections that come meanwhile:
// so the connection of the X server that last answered is kept until this is called, once the
// app's own connection is made.
void releaseHeldConnection();

// The Wayland compositor listening at `path` answers a round trip by `wait`.
bool compositorAnswers(const std::string& path, std::chrono::milliseconds wait);

} // namespace DisplayServerProbe
