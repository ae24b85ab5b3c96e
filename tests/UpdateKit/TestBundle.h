/*
 * Makes throwaway app bundles for tests. make creates the Contents folder, writes the dictionary
 * there as a binary Info.plist and returns the bundle's path. feedEntries supplies a feed URL and
 * a public key to pass in as that dictionary.
 */
#pragma once

#include "Platform/PlistValue.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <string>

// Bundle folders for tests: <folder>/<name>/Contents/Info.plist with the given entries.
namespace TestBundle {

inline PlistValue::Dictionary feedEntries() {
    return {
        {QStringLiteral("UKFeedURL"), PlistValue::string("https://updates.example/appcast.xml")},
        {QStringLiteral("UKPublicEDKey"),
         PlistValue::string("bWFkZS11cC1wdWJsaWMta2V5LWZvci10ZXN0cy0wMDA=")}};
}

inline QString make(const std::string& folder, const PlistValue::Dictionary& info,
                    const char* name = "Test.app") {
    const QString bundle = QString::fromStdString(folder) + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    QFile file(bundle + QStringLiteral("/Contents/Info.plist"));
    // If the plist cannot be opened, nothing is written, but the path is still returned, so the
    // failure shows up only when the bundle is read later.
    if (file.open(QIODevice::WriteOnly))
        file.write(PlistValue::dictionary(info).toBinary());
    return bundle;
}

} // namespace TestBundle
