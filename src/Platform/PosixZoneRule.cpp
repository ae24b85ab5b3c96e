/*
 * Reads POSIX TZ rules in four independent steps that share no state. A regular expression takes
 * the standard offset from the start of a rule. `footer` cuts the last line out of a TZif file of
 * version 2 or later. `zone` builds a Qt zone and keeps it only when its standard offset agrees
 * with the offset parsed by hand. `firstWithSameOffsets` compares a zone with named candidates by
 * the offset now and by every offset change over the next 400 days, which `offsetChanges` lists.
 */
#include "PosixZoneRule.h"

#include <QDateTime>
#include <QRegularExpression>
#include <utility>
#include <vector>

namespace PosixZoneRule {

namespace {

// Each instant in the window at which the zone's offset changes, with the offset from then on;
// transitions that only rename the abbreviation are left out.
using OffsetChanges = std::vector<std::pair<qint64, int>>;

OffsetChanges offsetChanges(const QTimeZone& zone, const QDateTime& from, const QDateTime& to) {
    OffsetChanges changes;
    // The starting offset is the one in force at `from`, so a transition that keeps that offset is
    // not counted as a change.
    int offset = zone.offsetFromUtc(from);
    for (const QTimeZone::OffsetData& transition : zone.transitions(from, to)) {
        // Transitions that keep the offset, such as a new abbreviation, are skipped, so zones that
        // differ only in names compare equal.
        if (transition.offsetFromUtc == offset)
            continue;
        offset = transition.offsetFromUtc;
        changes.emplace_back(transition.atUtc.toSecsSinceEpoch(), offset);
    }
    return changes;
}

} // namespace

std::optional<int> standardOffset(const QString& rule) {
    // Compiled once. The captures are the sign, hours, minutes and seconds; an absent group
    // captures an empty text, which toInt turns into 0.
    static const QRegularExpression start(QStringLiteral(
        "^(?:[A-Za-z]{3,}|<[A-Za-z0-9+-]{3,}>)([+-]?)(\\d{1,2})(?::(\\d{2}))?(?::(\\d{2}))?"));
    const QRegularExpressionMatch match = start.match(rule);
    if (!match.hasMatch())
        return std::nullopt;
    const int magnitude = match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60 +
                          match.captured(4).toInt();
    // POSIX offsets count west of UTC, so the sign flips: "JST-9" gives 32400, "<+0545>-5:45"
    // gives 20700, and "EST5" gives -18000.
    return match.captured(1) == QLatin1String("-") ? magnitude : -magnitude;
}

QString footer(const QByteArray& tzif) {
    // Version 1 files (a NUL version byte) have no footer.
    if (!tzif.startsWith("TZif") || tzif.size() < 5 || tzif.at(4) < '2' || !tzif.endsWith('\n'))
        return {};
    // The search starts before the closing newline, so it finds the one that opens the footer. The
    // mid call then drops both newlines: for a file ending "\nJST-9\n" it takes the 5 characters
    // between them.
    const qsizetype start = tzif.lastIndexOf('\n', tzif.size() - 2);
    if (start < 0)
        return {};
    return QString::fromLatin1(tzif.mid(start + 1, tzif.size() - start - 2));
}

std::optional<QTimeZone> zone(const QString& rule) {
    const std::optional<int> offset = standardOffset(rule);
    if (!offset)
        return std::nullopt;
    QTimeZone zone(rule.toUtf8());
    // The check is made at the current instant, so a rule that Qt reads with the opposite sign is
    // refused here.
    if (!zone.isValid() || zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) != *offset)
        return std::nullopt;
    return zone;
}

QString firstWithSameOffsets(const QTimeZone& zone, const QStringList& candidates) {
    const QDateTime from = QDateTime::currentDateTimeUtc();
    const QDateTime to = from.addDays(400);
    const int offsetNow = zone.offsetFromUtc(from);
    const OffsetChanges changes = offsetChanges(zone, from, to);
    for (const QString& name : candidates) {
        const QTimeZone candidate(name.toUtf8());
        // The offset now is compared as well, because two fixed zones with different offsets both
        // have an empty change list.
        if (candidate.isValid() && candidate.offsetFromUtc(from) == offsetNow &&
            offsetChanges(candidate, from, to) == changes)
            return name;
    }
    return {};
}

} // namespace PosixZoneRule
