#pragma once

#include <QLoggingCategory>
#include <QString>

// What the app says on standard error, where a user who starts it from a terminal reads why
// something did not work. Its lines are logged in one category per concern ("quorvel.settings",
// "quorvel.display", "quorvel.updates", …), so QT_LOGGING_RULES turns each up or down
// ("quorvel.*.info=false", "quorvel.settings.warning=false").
namespace StandardError {

// A logging category, as Q_LOGGING_CATEGORY declares one.
using Category = const QLoggingCategory& (*)();

// Logs "Quorvel: <line>" as a warning of `category`.
void tell(Category category, const QString& line);

// From now on the lines of the app's categories are written as their text alone, as they have
// always read ("Quorvel: …", "Update: …"); the lines of Qt's own categories keep Qt's form (and
// QT_MESSAGE_PATTERN). Called first thing by the app.
void writeLinesPlain();

} // namespace StandardError
