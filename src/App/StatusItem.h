#pragma once

#include "StatusItemContent.h"

#include <QObject>
#include <QRect>

// The app's item in the desktop's panel. Clicking it asks for the menu-bar window.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setContent(const StatusItemContent& content) = 0;

signals:
    // `anchor` is where the item sits on screen; a null rectangle when the host does not say.
    void activated(const QRect& anchor);
    // Once, when the item has become visible to the user (or to the panel that shows it).
    void shown();
};
