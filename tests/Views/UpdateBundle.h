#pragma once

#include "Platform/PlistValue.h"

#include <QDir>
#include <QFile>
#include <QString>

// A bundle for an updater: the folder `bundle` with an Info.plist that holds `info`.
inline void writeUpdateBundle(const QString& bundle, const PlistValue::Dictionary& info) {
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    QFile file(bundle + QStringLiteral("/Contents/Info.plist"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(PlistValue::dictionary(info).toBinary());
}

// An update feed and key, which make the updater start; its checks go to `feed`.
inline PlistValue::Dictionary
updateFeedInfo(const QString& feed = QStringLiteral("https://example.invalid/feed")) {
    return {{QStringLiteral("UKFeedURL"), PlistValue::string(feed)},
            {QStringLiteral("UKPublicEDKey"),
             PlistValue::string("bWFkZS11cC1wdWJsaWMta2V5LWZvci10ZXN0cy0wMDA=")}};
}
