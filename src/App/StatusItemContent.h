#pragma once

#include <QImage>
#include <QList>
#include <QString>

// What the status item shows, computed once per refresh: the square glyph in every icon size (for
// hosts that draw icons in square slots), the label image (the times drawn, or the globe, for the
// app's own strip window), the plain menu-bar text for hosts that draw a text label themselves,
// and the text read out and shown on hover.
struct StatusItemContent {
    QList<QImage> icons;
    QImage labelImage;
    QString label;
    QString accessibleText;
    // Whether the desktop prefers dark: the strip window paints its background to match.
    bool dark = false;

    bool operator==(const StatusItemContent&) const = default;
};
