#pragma once

#include <QImage>
#include <QString>

// What the status item shows: the label image (or the globe), the plain menu-bar text for hosts
// that draw a text label themselves, and the text read out for the item.
struct StatusItemContent {
    QImage image;
    QString label;
    QString accessibleText;

    bool operator==(const StatusItemContent&) const = default;
};
