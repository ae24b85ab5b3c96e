#include "LoginItemAutostart.h"

#include "ConfigHome.h"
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

bool hasControlCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The executable as one Exec argument: quoted, with the quoting and the key file's own escapes.
QString execArgument(const QString& executable) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (escapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
    }
    quoted += QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// Undoes the key file's escapes (\s \n \t \r \\) of a string value.
QString unescapedValue(const QString& value) {
    QString result;
    for (qsizetype at = 0; at < value.size(); ++at) {
        if (value[at] != QLatin1Char('\\') || at + 1 == value.size()) {
            result += value[at];
            continue;
        }
        const QChar next = value[++at];
        static const QString codes = QStringLiteral("sntr\\");
        static const QString meanings = QStringLiteral(" \n\t\r\\");
        const qsizetype code = codes.indexOf(next);
        result += code >= 0 ? meanings[code] : next;
    }
    return result;
}

// The program an Exec value starts: its first argument, unquoted.
QString execProgram(const QString& exec) {
    const QString line = unescapedValue(exec).trimmed();
    if (!line.startsWith(QLatin1Char('"')))
        return line.section(QLatin1Char(' '), 0, 0)
            .replace(QLatin1String("%%"), QLatin1String("%"));
    QString program;
    for (qsizetype at = 1; at < line.size() && line[at] != QLatin1Char('"'); ++at) {
        if (line[at] == QLatin1Char('\\') && at + 1 < line.size())
            ++at;
        program += line[at];
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

struct AutostartEntry {
    QString exec;
    bool hidden = false;
};

std::optional<AutostartEntry> readEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    AutostartEntry entry;
    bool inDesktopEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inDesktopEntry = line == QLatin1String("[Desktop Entry]");
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inDesktopEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    return entry;
}

QString resolved(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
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
    const std::optional<AutostartEntry> entry = readEntry(m_entryPath);
    if (!entry || entry->hidden || resolved(execProgram(entry->exec)) != resolved(m_executable))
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
