/*
 * Builds the menu-bar clock text from the store's pinned cities and draws it into an image.
 * value() walks the stored list in order, skipping unpinned cities and identifiers that name no
 * time zone. It joins each city's part with the store's separator, and can put a local-time dot
 * before a city. Once the text reaches maxLength it ends with an ellipsis. Neighbouring plain
 * pieces merge into one run, so only the separator and dot runs are styled. image() measures the
 * runs with the shared fonts, sizes the image to the rounded-up width and draws the runs left to
 * right on one baseline.
 */
#include "MenuBarClockText.h"

#include "MenuBarImageFonts.h"
#include "Model/Clock.h"
#include "Model/LocalTimeZone.h"
#include "Model/MenuBarFormatter.h"
#include "Model/ZoneStore.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kImageHeight = 18;
constexpr double kVerticalSeparatorOpacity = 0.45;

StyledRun makeRun(const QString& text, StyledRun::Role role) {
    StyledRun run;
    run.text = text;
    run.role = role;
    return run;
}

// Merging keeps the run count low: with a non-vertical separator, "Paris 14:00", the separator and
// "Tokyo 22:00" end up as a single plain run.
void appendPlain(StyledText& text, const QString& piece) {
    if (!text.isEmpty() && text.last().role == StyledRun::Role::plain)
        text.last().text += piece;
    else
        text.append(makeRun(piece, StyledRun::Role::plain));
}

void appendSeparator(StyledText& text, const ZoneStore& store) {
    const QString separator = store.separator().text(store.customSeparator());
    // Only the vertical separator gets a styled run of its own; every other kind, custom text
    // included, merges into the plain text around it.
    if (store.separator() != MenuBarSeparator::vertical) {
        appendPlain(text, separator);
        return;
    }
    StyledRun run = makeRun(separator, StyledRun::Role::verticalSeparator);
    run.opacity = kVerticalSeparatorOpacity;
    run.pointSize = 13;
    run.fontWeight = QFont::Thin;
    text.append(run);
}

void appendLocalDot(StyledText& text) {
    StyledRun dot = makeRun(QStringLiteral("\u25CF"), StyledRun::Role::localDot);
    dot.color = QColor(52, 199, 89);
    dot.pointSize = 8;
    dot.baselineOffset = 1;
    text.append(dot);
    // The space is plain, so it merges with the city text that follows it.
    appendPlain(text, QStringLiteral(" "));
}

QString cityPart(const ZoneStore& store, const Clock& clock, const SavedZone& city,
                 const TimeZone& zone) {
    const QString time = MenuBarFormatter::timeString(store.format(), clock.now(), zone);
    switch (store.format()) {
    case MenuBarFormat::timeOnly24:
        return time;
    case MenuBarFormat::labelDayTime24: {
        QString label = city.displayLabel();
        if (const auto weekday =
                MenuBarFormatter::daySuffixIfDifferent(clock.now(), zone, clock.localTimeZone()))
            label += QLatin1Char(' ') + *weekday;
        return label + QLatin1Char(' ') + time;
    }
    // These formats fall through to label plus time below. timeOnly24 is the only format without
    // the label, and labelDayTime24 adds the weekday only when the day differs from the local one.
    case MenuBarFormat::labelTime24:
    case MenuBarFormat::labelTime12:
    case MenuBarFormat::labelTime24Seconds:
        break;
    }
    return city.displayLabel() + QLatin1Char(' ') + time;
}

qsizetype textLength(const StyledText& text) {
    qsizetype length = 0;
    for (const StyledRun& run : text)
        length += run.text.size();
    return length;
}

// The dot's green differs between dark and light. The vertical separator is the text colour at the
// separator opacity, and every other run is plain white or black.
QColor runColor(const StyledRun& run, bool dark) {
    if (run.role == StyledRun::Role::localDot)
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
    QColor color = dark ? Qt::white : Qt::black;
    if (run.role == StyledRun::Role::verticalSeparator)
        color.setAlphaF(kVerticalSeparatorOpacity);
    return color;
}
} // namespace

namespace MenuBarClockText {

StyledText value(const ZoneStore& store, const Clock& clock) {
    StyledText text;
    qsizetype length = 0;
    for (const SavedZone& city : store.storedZones()) {
        if (!city.isPinned)
            continue;
        const std::optional<TimeZone> zone = TimeZone::named(city.identifier);
        if (!zone)
            continue;
        // The check uses the length after the previous city, so the text can pass maxLength by one
        // city part: at 1995 characters one more city is still added, and the next pinned city
        // then ends the text with " …".
        if (length >= maxLength) {
            appendPlain(text, QStringLiteral(" \u2026"));
            break;
        }
        // Separators go only between cities, never before the first.
        if (!text.isEmpty())
            appendSeparator(text, store);
        if (store.showsLocalMenuBarIndicator() &&
            LocalTimeZone::matches(*zone, clock.localTimeZone()))
            appendLocalDot(text);
        appendPlain(text, cityPart(store, clock, city, *zone));
        // Recounts the whole text, separators and dots included.
        length = textLength(text);
    }
    return text;
}

QString plainText(const StyledText& text) {
    QString joined;
    for (const StyledRun& run : text)
        joined += run.text;
    return joined;
}

QImage image(const ZoneStore& store, const Clock& clock, bool dark, qreal devicePixelRatio) {
    const StyledText text = value(store, clock);
    // A null image (width 0) when no pinned city has a valid zone.
    if (text.isEmpty())
        return QImage();
    const MenuBarImageFonts& fonts = MenuBarImageFonts::shared();
    const auto isDot = [](const StyledRun& run) { return run.role == StyledRun::Role::localDot; };
    const auto metrics = [&](const StyledRun& run) -> const QFontMetricsF& {
        return isDot(run) ? fonts.dotMetrics() : fonts.textMetrics();
    };

    qreal width = 0;
    // Starting from the text font's extents keeps the vertical placement fixed whether or not a
    // dot is shown. The dot's 1-point raise adds to its ascent and takes from its descent.
    qreal ascent = fonts.textMetrics().ascent();
    qreal descent = fonts.textMetrics().descent();
    for (const StyledRun& run : text) {
        width += metrics(run).horizontalAdvance(run.text);
        ascent = std::max(ascent, metrics(run).ascent() + run.baselineOffset);
        descent = std::max(descent, metrics(run).descent() - run.baselineOffset);
    }

    const qreal logicalWidth = std::ceil(width);
    QImage image(qRound(logicalWidth * devicePixelRatio), qRound(kImageHeight * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Centres the combined line box in the 18-pixel height: ascent 12 and descent 3 give a
    // baseline of (18 − 15) / 2 + 12 = 13.5.
    const qreal baseline = (kImageHeight - (ascent + descent)) / 2 + ascent;
    qreal x = 0;
    for (const StyledRun& run : text) {
        painter.setFont(isDot(run) ? fonts.dot() : fonts.text());
        painter.setPen(runColor(run, dark));
        // A positive baselineOffset lifts the run, matching how it was counted in ascent and
        // descent.
        painter.drawText(QPointF(x, baseline - run.baselineOffset), run.text);
        // Uses the same metrics as the width pass, so the runs end within the rounded-up image
        // width.
        x += metrics(run).horizontalAdvance(run.text);
    }
    return image;
}

} // namespace MenuBarClockText
