/*
 * Manages the user's XDG autostart entry. Registering writes the whole entry atomically,
 * unregistering deletes it, and status reads it back through DesktopEntryFile to check that it
 * still starts this executable. Exec is escaped twice: first for quoting, then for the key file.
 * DesktopEntryFile::program undoes these in reverse order.
 */
#include "LoginItemAutostart.h"

#include "ConfigHome.h"
#include "DesktopEntryFile.h"
#include "FileReplacement.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Inside a quoted Exec argument these need a backslash.
const QString escapedInQuotes = QStringLiteral("\"`$\\");

// A newline or other control character cannot stay within the single Exec line, so registerItem
// refuses such paths.
bool hasControlCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The executable as one Exec argument: quoted, with the quoting and the key file's own escapes.
QString execArgument(const QString& executable) {
    // For /a/$x%y, the quoting step gives "/a/\$x%%y", and the final replace doubles that
    // backslash, so the file holds "/a/\\$x%%y".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (escapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
    }
    quoted += QLatin1Char('"');
    // Done last, so the backslashes added for quoting are themselves escaped for the key file.
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

QString resolved(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A missing file has no canonical path, so its absolute path is compared instead.
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

LoginItemAutostart::LoginItemAutostart(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath)), m_executable(std::move(executable)) {}

QString LoginItemAutostart::standardEntryPath() {
    return configHome() + QLatin1String("/autostart/dev.tessom.quorvel.desktop");
}

LoginItem::Status LoginItemAutostart::status() const {
    const QFileInfo executable(m_executable);
    if (!executable.isFile() || !executable.isExecutable())
        return Status::notFound;
    const std::optional<DesktopEntryFile> entry = DesktopEntryFile::read(m_entryPath);
    // Both sides are resolved, so a link or a relative path to the same executable still counts as
    // enabled; a hidden entry counts as not registered.
    if (!entry || entry->hidden || resolved(entry->program()) != resolved(m_executable))
        return Status::notRegistered;
    return Status::enabled;
}

bool LoginItemAutostart::registerItem(QString* error) {
    if (!QFileInfo(m_executable).isFile()) {
        if (error)
            *error =
                QStringLiteral("The application's executable %1 was not found.").arg(m_executable);
        return false;
    }
    if (hasControlCharacters(m_executable)) {
        if (error)
            *error = QStringLiteral("The application's path cannot be started at login: it "
                                    "contains control characters.");
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvel\n"
                                         "Exec=%1\n"
                                         "StartupWMClass=Quorvel\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execArgument(m_executable));
    return FileReplacement::write(m_entryPath, entry.toUtf8(), error);
}

bool LoginItemAutostart::unregisterItem(QString* error) {
    // A missing entry already means unregistered, so ENOENT counts as success.
    if (::unlink(QFile::encodeName(m_entryPath).constData()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = QStringLiteral("Cannot remove %1: %2")
                     .arg(m_entryPath, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

void LoginItemAutostart::openFolder(Workspace& workspace) const {
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    // The folder may not exist before the first entry; the file manager needs one to show.
    QDir().mkpath(folder);
    workspace.openFolder(folder);
}
