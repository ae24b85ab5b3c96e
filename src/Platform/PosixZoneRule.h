#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// POSIX TZ rules ("JST-9", "<+0545>-5:45", "CET-1CEST,M3.5.0,M10.5.0/3"): what $TZ may hold
// instead of a zone name, and what ends a TZif file of version 2 or later.
namespace PosixZoneRule {

// The standard offset in seconds east of UTC: the rule starts with a name of three or more
// letters, or of three or more characters in angle brackets, then an offset west of UTC. No
// value when it does not start so.
std::optional<int> standardOffset(const QString& rule);

// The rule a TZif file ends with, or an empty text when it has none.
QString footer(const QByteArray& tzif);

// The zone the rule describes; no value when it is no rule, or when Qt reads it otherwise than
// the C library does (Qt takes "UTC+05:00" as east of UTC).
std::optional<QTimeZone> zone(const QString& rule);

// The first of `candidates` (zone names) whose offset equals `zone`'s now and at every change
// within the coming year and a bit; an empty text when none does.
QString firstWithSameOffsets(const QTimeZone& zone, const QStringList& candidates);

} // namespace PosixZoneRule
