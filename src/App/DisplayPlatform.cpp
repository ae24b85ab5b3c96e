/*
 * Decides the Qt platform from environment strings and probe functions, then builds the
 * application on it. choose tries the requested entries, then X11, then Wayland, then offscreen.
 * Each failure is collected in a Reasons list that becomes the one-line note. makeApplication sets
 * QT_QPA_PLATFORM only around the QApplication's construction, frees the X connection the probe
 * kept, and silences the offscreen raise warning. Probes run only when needed: with no request and
 * a reachable X server, the compositor is never asked.
 */
#include "DisplayPlatform.h"

#include "DisplayServerProbe.h"
#include "Platform/StandardError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPluginLoader>
#include <QStringList>
#include <chrono>

namespace DisplayPlatform {

namespace {

Q_LOGGING_CATEGORY(displayLog, "quorvel.display")

const char* const platformVariable = "QT_QPA_PLATFORM";
// A display server that has not answered by then is not one to start on.
constexpr std::chrono::seconds serverWait{2};

// Why each display the session names cannot be used, gathered while choosing.
class Reasons {
public:
    // Duplicates are dropped: a requested xcb that fails, followed by an X11 fallback that fails
    // the same way, leaves one reason.
    void add(const QString& reason) {
        if (!m_reasons.contains(reason))
            m_reasons << reason;
    }
    // Reasons "a" and "b" with the outcome "using X11" give "a; b; using X11."; with no reasons
    // the note is empty and nothing is printed.
    QString note(const QString& outcome) const {
        return m_reasons.isEmpty()
                   ? QString()
                   : QStringLiteral("%1; %2.").arg(m_reasons.join(QStringLiteral("; ")), outcome);
    }

private:
    QStringList m_reasons;
};

// DISPLAY=":1" gives "at DISPLAY=:1"; an empty value names the variable as not set instead.
QString where(const char* variable, const QString& value) {
    return value.isEmpty() ? QStringLiteral("(%1 is not set)").arg(QLatin1String(variable))
                           : QStringLiteral("at %1=%2").arg(QLatin1String(variable), value);
}

// The plugin is checked first, so a missing plugin never opens a connection. An empty DISPLAY
// skips the probe.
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

// `plugin` is the requested name, such as wayland-egl, so the variant asked for is the one looked
// up.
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

// A platform named in QT_QPA_PLATFORM, options after ':' aside, in any case as Qt matches it.
// Platforms without a display (offscreen, vnc, …) are taken as named when Qt has their plugin.
bool requestReachable(const QString& entry, const Session& session, const Probes& probes,
                      Reasons& reasons) {
    // "XCB:foo" becomes "xcb" here; the entry itself, options included, is what choose passes on.
    const QString name = entry.section(QLatin1Char(':'), 0, 0).toLower();
    if (name == QLatin1String("xcb"))
        return xcbReachable(session, probes, reasons);
    if (name.startsWith(QLatin1String("wayland")))
        return waylandReachable(name, session, probes, reasons);
    if (!probes.pluginInstalled(name)) {
        reasons.add(QStringLiteral("Qt has no platform plugin named \"%1\"").arg(name));
        return false;
    }
    return true;
}

// An absolute name is kept as it is. "wayland-1" with XDG_RUNTIME_DIR=/run/user/5 gives
// /run/user/5/wayland-1. With no runtime dir the result is empty, and no socket is tried.
QString runtimePath(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return runtime.isEmpty() ? QString() : runtime + u'/' + name;
}

bool xServerAnswers() {
    return DisplayServerProbe::xServerAnswers(qgetenv("DISPLAY"), serverWait);
}

// Where libwayland looks: WAYLAND_DISPLAY (default "wayland-0"), a path or a name in
// XDG_RUNTIME_DIR.
bool compositorAnswers() {
    const QString path =
        runtimePath(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
    return !path.isEmpty() &&
           DisplayServerProbe::compositorAnswers(QFile::encodeName(path).toStdString(), serverWait);
}

// Read from each plugin's metadata, without loading it.
bool pluginInstalled(const QString& key) {
    // The folders searched are each library path's platforms subfolder plus
    // QT_QPA_PLATFORM_PLUGIN_PATH. Keys compare without case, so "XCB" finds xcb.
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
            for (const QJsonValue& found : keys)
                if (found.toString().compare(key, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

// Holds the handler that the offscreen filter replaced; every message the filter keeps is passed
// on to it.
QtMessageHandler formerMessageHandler = nullptr;

// Qt raises a tool window (the strip, a sheet) whenever it is shown, and the offscreen platform,
// which has no stacking, warns at every raise; nothing is amiss, so the app's output leaves it.
void withoutOffscreenRaiseWarning(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
    // Only this exact warning text is dropped; any other text or message type still reaches the
    // former handler.
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    formerMessageHandler(type, context, message);
}

} // namespace

Choice choose(const Session& session, const Probes& probes) {
    Reasons reasons;
    // Entries that Qt would reject or wait on are filtered out. Their reasons stay in the list and
    // reach a fallback note. However, a list with any reachable entry returns with no note:
    // "wayland;xcb" with only X11 up gives "xcb".
    if (!session.requested.isEmpty()) {
        QStringList reachable;
        for (const QString& entry : session.requested.split(u';', Qt::SkipEmptyParts)) {
            if (requestReachable(entry, session, probes, reasons))
                reachable << entry;
        }
        // Qt works through the list itself, but would wait on a display that is stopped: it
        // gets only the entries that answered.
        if (!reachable.isEmpty())
            return {reachable.join(u';'), {}};
    }
    // The empty checks keep an unset variable from adding its own reason here; that case is
    // reported once below.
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

// On the xcb platform only, either a Wayland display variable or a Wayland session type counts as
// XWayland.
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
    // QApplication reads the variable while it is being constructed, so it is set just before.
    qputenv(platformVariable, choice.platform.toLocal8Bit());
    auto application = std::make_unique<QApplication>(argc, argv);
    // The connection held since the X probe is closed only now, after Qt has made its own, so the
    // server is not left without a client in between.
    DisplayServerProbe::releaseHeldConnection();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        formerMessageHandler = qInstallMessageHandler(withoutOffscreenRaiseWarning);
    // An unset request is unset again rather than being left at the chosen platform.
    if (session.requested.isEmpty())
        qunsetenv(platformVariable);
    else
        qputenv(platformVariable, session.requested.toLocal8Bit());
    return application;
}

} // namespace DisplayPlatform
