#pragma once

#include "StatusItemContent.h"
#include "StatusMenu.h"

#include <QObject>
#include <QPoint>
#include <QRect>

class QWindow;

// The app's item in the desktop's panel. Clicking it asks for the menu-bar window; its menu
// offers the app's own actions.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setContent(const StatusItemContent& content) = 0;
    // Where the item sits on screen as far as the app knows; a null rectangle when unknown.
    virtual QRect place() const { return {}; }
    // The app's window that a menu the item asks for opens from, when the item is one.
    virtual QWindow* menuParent() const { return nullptr; }

signals:
    // `anchor` is where the item sits on screen; a null rectangle when the host does not say.
    void activated(const QRect& anchor);
    // The host asks the item to show its menu itself, at `position` on screen.
    void menuRequested(const QPoint& position);
    // An entry of the menu the host showed was chosen.
    void commandChosen(StatusMenuCommand command);
    // Once, when the item has become visible to the user (or to the panel that shows it).
    void shown();
};
