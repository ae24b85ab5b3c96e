#pragma once

#include <QUrl>

namespace UpdateKit::TransportPolicy {

// Updates travel over HTTPS only. Plain HTTP is accepted for a loopback host (127.0.0.0/8, ::1,
// "localhost"), where nothing crosses a network: that is how a feed is tried out locally.
bool allows(const QUrl& url);

// The protocols a redirect may lead to: always "https", so that no redirect falls back to HTTP.
inline constexpr const char* redirectProtocols = "https";

} // namespace UpdateKit::TransportPolicy
