#pragma once

#include <QString>

// What the app says on standard error, where a user who starts it from a terminal reads why
// something did not work.
namespace StandardError {

// Writes "Quorvel: <line>" and a newline, right away.
void tell(const QString& line);

} // namespace StandardError
