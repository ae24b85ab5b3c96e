/*
 * Wraps a StatusStripWindow as a StatusItem. Content goes to the window, its click and menu
 * signals pass straight through, and shown() fires once, the first time present() actually shows
 * the window.
 */
#include "StripStatusItem.h"

#include <QWindow>
#include <utility>

StripStatusItem::StripStatusItem(bool showsItself, QObject* parent)
    : StatusItem(parent), m_showsItself(showsItself) {
    // A strip that waits to be presented is hidden again when it is handed the focus.
    m_window.setYieldsFocus(!showsItself);
    connect(&m_window, &StatusStripWindow::clicked, this, &StatusItem::activated);
    connect(&m_window, &StatusStripWindow::menuRequested, this, &StatusItem::menuRequested);
}

void StripStatusItem::setContent(const StatusItemContent& content) {
    // Unchanged content skips resizing, re-placing and repainting the window.
    if (content == m_content) {
        return;
    }
    m_content = content;
    m_window.setImage(content.labelImage, content.dark);
    m_window.setToolTip(content.accessibleText);
    m_window.setAccessibleName(content.accessibleText);
    if (m_showsItself) {
        present();
    }
}

QRect StripStatusItem::place() const {
    // While the strip is hidden, its place is an empty rect.
    return m_window.isVisible() ? m_window.geometry() : QRect();
}

QWindow* StripStatusItem::menuParent() const {
    return m_window.windowHandle();
}

void StripStatusItem::present() {
    if (m_window.isVisible()) {
        return;
    }
    m_window.show();
    if (!std::exchange(m_announced, true)) {
        emit shown();
    }
}
