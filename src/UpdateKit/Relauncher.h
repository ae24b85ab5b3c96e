#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace UpdateKit::Relauncher {

// Starts `executable` with `arguments` (the program name excluded) and this process's environment
// as soon as this process has ended, so that the new program never meets the old one (the app's
// single-instance lock, its files). A waiting child is forked now; it learns of the end through a
// pipe whose only writer is this process. Nothing when the child runs; else why not.
std::optional<QString> afterExit(const QString& executable, const QStringList& arguments);

} // namespace UpdateKit::Relauncher
