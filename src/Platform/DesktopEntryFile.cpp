/*
 * Parses the few keys of a desktop entry's [Desktop Entry] group line by line and judges from them
 * whether the entry's program can run. read keeps Exec raw but unescapes TryExec. program()
 * unescapes Exec later and takes its first argument. programInstalled() combines Hidden, TryExec
 * and that program through isExecutable.
 */
#include "DesktopEntryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Undoes the key file's escapes (\s \n \t \r \\) of a string value.
QString unescapedValue(const QString& value) {
    QString result;
    for (qsizetype at = 0; at < value.size(); ++at) {
        // A backslash at the very end is kept as it is; an unknown escape such as backslash-q
        // gives just q.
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

bool isExecutable(const QString& program) {
    if (program.isEmpty())
        return false;
    // A name without a slash is looked up on PATH; when it is not found, findExecutable gives an
    // empty text, which fails isAbsolute.
    const QFileInfo file(
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program));
    return file.isAbsolute() && file.isFile() && file.isExecutable();
}

} // namespace

std::optional<DesktopEntryFile> DesktopEntryFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntryFile entry;
    bool inDesktopEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Any group header resets the flag, so keys of later groups are ignored, and a repeated
        // key inside the group overwrites the earlier one.
        if (line.startsWith(QLatin1Char('[')))
            inDesktopEntry = line == QLatin1String("[Desktop Entry]");
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inDesktopEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = unescapedValue(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    return entry;
}

QString DesktopEntryFile::program() const {
    const QString line = unescapedValue(exec).trimmed();
    // Unquoted Exec gives the text before the first space, so /usr/bin/app %U yields /usr/bin/app;
    // a quoted one is read up to the closing quote, each backslash taking the next character
    // literally.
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

bool DesktopEntryFile::programInstalled() const {
    return !hidden && (tryExec.isEmpty() || isExecutable(tryExec)) && isExecutable(program());
}
