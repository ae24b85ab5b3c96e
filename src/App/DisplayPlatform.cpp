#include "DisplayPlatform.h"

#include "Platform/StandardError.h"
#include "Platform/posix/LocalSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>
#include <chrono>
#include <xcb/xcb.h>

namespace DisplayPlatform {

namespace {

Q_LOGGING_CATEGORY(displayLog, "quorvel.display")

const char* const platformVariable = "QT_QPA_PLATFORM";
// A compositor that does not take the connection by then is not one to start on.
constexpr std::chrono::seconds compositorWait{1};

// Why each display the session names cannot be used, gathered while choosing.
class Reasons {
public:
    void add(const QString& reason) {
        if (!m_reasons.contains(reason))
            m_reasons << reason;
    }
    QString note(const QString& outcome) const {
        return m_reasons.isEmpty()
                   ? QString()
                   : QStringLiteral("%1; %2.").arg(m_reasons.join(QStringLiteral("; ")), outcome);
    }

private:
    QStringList m_reasons;
};

QString where(const char* variable, const QString& value) {
    return value.isEmpty() ? QStringLiteral("(%1 is not set)").arg(QLatin1String(variable))
                           : QStringLiteral("at %1=%2").arg(QLatin1String(variable), value);
}

bool xcbReachable(const Session& session, const Probes& probes, Reasons& reasons) {
    if (!probes.pluginInstalled(QStringLiteral("xcb"))) {
        reasons.add(QStringLiteral("Qt's X11 platform plugin is not installed"));
        return false;
    }
    if (session.display.isEmpty() || !probes.xServerAnswers()) {
        reasons.add(QStringLiteral("no X server answers ") + where("DISPLAY", session.display));
        return false;
    }
    return true;
}

bool waylandReachable(const QString& plugin, const Session& session, const Probes& probes,
                      Reasons& reasons) {
    if (!probes.pluginInstalled(plugin)) {
        reasons.add(QStringLiteral("Qt's Wayland platform plugin is not installed (package "
                                   "qt6-wayland)"));
        return false;
    }
    if (!probes.compositorAnswers()) {
        reasons.add(QStringLiteral("no Wayland compositor answers ") +
                    where("WAYLAND_DISPLAY", session.waylandDisplay));
        return false;
    }
    return true;
}

// A platform named in QT_QPA_PLATFORM, options after ':' aside. Platforms without a display
// (offscreen, vnc, …) are taken as named.
bool requestReachable(const QString& entry, const Session& session, const Probes& probes,
                      Reasons& reasons) {
    const QString name = entry.section(QLatin1Char(':'), 0, 0);
    if (name == QLatin1String("xcb"))
        return xcbReachable(session, probes, reasons);
    if (name.startsWith(QLatin1String("wayland")))
        return waylandReachable(name, session, probes, reasons);
    return true;
}

bool xServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
}

// Where libwayland looks: WAYLAND_DISPLAY (default "wayland-0"), a path or a name in
// XDG_RUNTIME_DIR.
bool compositorAnswers() {
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!name.startsWith(QLatin1Char('/')) && runtime.isEmpty())
        return false;
    const QByteArray path =
        QFile::encodeName(name.startsWith(QLatin1Char('/')) ? name : runtime + u'/' + name);
    return Posix::LocalSocket::connectTo(path.toStdString(), compositorWait).isOpen();
}

// Read from each plugin's metadata, without loading it.
bool pluginInstalled(const QString& key) {
    QStringList folders;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    for (const QString& folder : folders) {
        for (const QString& file : QDir(folder).entryList(QDir::Files)) {
            const QJsonArray keys = QPluginLoader(folder + u'/' + file)
                                        .metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            if (keys.contains(key))
                return true;
        }
    }
    return false;
}

} // namespace

Choice choose(const Session& session, const Probes& probes) {
    Reasons reasons;
    if (!session.requested.isEmpty()) {
        for (const QString& entry : session.requested.split(u';', Qt::SkipEmptyParts)) {
            if (requestReachable(entry, session, probes, reasons))
                return {session.requested, {}};
        }
    }
    if (!session.display.isEmpty() && xcbReachable(session, probes, reasons))
        return {QStringLiteral("xcb"), reasons.note(QStringLiteral("using X11"))};
    if (!session.waylandDisplay.isEmpty() &&
        waylandReachable(QStringLiteral("wayland"), session, probes, reasons))
        return {QStringLiteral("wayland"), reasons.note(QStringLiteral("using Wayland"))};
    if (session.display.isEmpty() && session.waylandDisplay.isEmpty())
        reasons.add(QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set)"));
    return {QStringLiteral("offscreen"),
            reasons.note(QStringLiteral("running without windows on the offscreen platform"))};
}

Session currentSession() {
    return {qEnvironmentVariable(platformVariable), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

Probes systemProbes() {
    return {xServerAnswers, compositorAnswers, pluginInstalled};
}

bool isXWayland() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
            qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"));
}

bool showsWindowsWithoutFocus() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    const Session session = currentSession();
    const Choice choice = choose(session, systemProbes());
    if (!choice.note.isEmpty())
        StandardError::tell(displayLog, choice.note);
    qputenv(platformVariable, choice.platform.toLocal8Bit());
    auto application = std::make_unique<QApplication>(argc, argv);
    if (session.requested.isEmpty())
        qunsetenv(platformVariable);
    else
        qputenv(platformVariable, session.requested.toLocal8Bit());
    return application;
}

} // namespace DisplayPlatform
