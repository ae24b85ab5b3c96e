#pragma once

#include "Platform/PlistValue.h"
#include "UpdateKit/UpdateBackendModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <string>

// Bundle folders for tests: <folder>/<name>/Contents/Info.plist with the given entries.
namespace TestBundle {

// An update feed and key, which make an updater start; its checks go to `feed`.
inline PlistValue::Dictionary
feedEntries(const QString& feed = QStringLiteral("https://updates.example/appcast.xml")) {
    return {{QStringLiteral("UKFeedURL"), PlistValue::string(feed)},
            {QStringLiteral("UKPublicEDKey"),
             PlistValue::string("bWFkZS11cC1wdWJsaWMta2V5LWZvci10ZXN0cy0wMDA=")}};
}

inline QString make(const std::string& folder, const PlistValue::Dictionary& info,
                    const char* name = "Test.app") {
    const QString bundle = QString::fromStdString(folder) + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    QFile file(bundle + QStringLiteral("/Contents/Info.plist"));
    if (file.open(QIODevice::WriteOnly))
        file.write(PlistValue::dictionary(info).toBinary());
    return bundle;
}

// A bundle with an identifier, a version and a program (a shell script that does nothing), plus
// any further entries.
inline QString makeApp(const std::string& folder, const QString& identifier, const QString& version,
                       PlistValue::Dictionary more = {}, const char* name = "Test.app") {
    more[QStringLiteral("CFBundleIdentifier")] = PlistValue::string(identifier);
    more[QStringLiteral("CFBundleVersion")] = PlistValue::string(version);
    more[QStringLiteral("CFBundleShortVersionString")] = PlistValue::string(version);
    more[QStringLiteral("CFBundleExecutable")] = PlistValue::string(QStringLiteral("Test"));
    const QString bundle = make(folder, more, name);
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QFile program(bundle + QStringLiteral("/Contents/MacOS/Test"));
    if (program.open(QIODevice::WriteOnly))
        program.write("#!/bin/sh\nexit 0\n");
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bundle;
}

// Gives a bundle that runs an updater the build's backend module (a link to it), as the app's
// own bundle has; returns the bundle.
inline QString withBackend(const QString& bundle) {
    const QString module = UpdateKit::UpdateBackendModule::path(bundle);
    QDir().mkpath(QFileInfo(module).path());
    QFile::link(UpdateKit::UpdateBackendModule::path(QStringLiteral(QUORVEL_BUNDLE_DIR)), module);
    return bundle;
}

} // namespace TestBundle
