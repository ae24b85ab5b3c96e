/*
 * Decides which URLs an update may come from, parsing a plain-http host as an IPv4 or IPv6 address
 * with inet_pton.
 */
#include "TransportPolicy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace UpdateKit::TransportPolicy {

namespace {

// 127.0.0.0/8, ::1, or a loopback IPv4 address written in IPv6.
bool isLoopbackAddress(const QString& host) {
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace

bool allows(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || isLoopbackAddress(host);
}

} // namespace UpdateKit::TransportPolicy
