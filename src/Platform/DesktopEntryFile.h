#pragma once

#include <QString>
#include <optional>

// The keys of a desktop entry file's [Desktop Entry] group that say what it starts and whether it
// counts: an autostart entry's, or the one of a handler the desktop names.
struct DesktopEntryFile {
    QString exec;
    QString tryExec;
    bool hidden = false;

    // The entry in the file at `path`; none when it cannot be read.
    static std::optional<DesktopEntryFile> read(const QString& path);
    // The program Exec starts: its first argument, unquoted.
    QString program() const;
    // Whether the entry can start its program: not hidden, and both TryExec (when given) and
    // Exec's program are executable files, by absolute path or found on PATH.
    bool programInstalled() const;
};
