/*
 * Checks TransportPolicy::allows against a table of URLs. HTTPS passes for any named host. Plain
 * HTTP passes only for localhost, the 127 range, ::1 and IPv4-mapped loopback. Every other host or
 * scheme is refused, as is HTTPS with no host.
 */
#include "UpdateKit/TransportPolicy.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* url;
    bool allowed;
};

TEST(TransportPolicyTest, HttpsAnywherePlainHttpOnlyToThisMachine) {
    const Case cases[] = {
        {"https://updates.example.org/appcast.xml", true},
        {"http://localhost:8000/appcast.xml", true},
        {"http://127.0.0.1:8000/appcast.xml", true},
        {"http://127.45.6.7/appcast.xml", true},
        {"http://[::1]:8000/appcast.xml", true},
        {"http://[::ffff:127.0.0.1]/appcast.xml", true},
        {"http://updates.example.org/appcast.xml", false},
        {"http://10.0.0.1/appcast.xml", false},
        {"http://128.0.0.1/appcast.xml", false},
        {"http://[::2]/appcast.xml", false},
        {"http://[::ffff:10.0.0.1]/appcast.xml", false},
        {"http://localhost.example.org/appcast.xml", false},
        {"ftp://127.0.0.1/appcast.xml", false},
        {"file:///tmp/appcast.xml", false},
        {"https:///appcast.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UpdateKit::TransportPolicy::allows(QUrl(QString::fromLatin1(c.url))), c.allowed);
    }
}

} // namespace
