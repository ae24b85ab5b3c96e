/*
 * Puts the keyboard focus into one line edit, with its text selected, once the field's window is
 * shown and active. attach() watches the field's window for activation and queues an attempt. Each
 * attempt runs from the event loop, tries to activate the window, then focuses the field. On
 * success it drops the window filter. A failed attempt leaves the filter in place, so the next
 * WindowActivate queues another attempt.
 */
#include "InitialFieldFocus.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

InitialFieldFocus::InitialFieldFocus(QLineEdit& field) : QObject(&field), m_field(&field) {}

void InitialFieldFocus::attach() {
    // Drops a filter left on an earlier window, so a repeated attach() never watches two windows.
    stopWaiting();
    m_didFocus = false;
    if (!m_field || !m_field->window() || !m_field->isVisible())
        return;
    m_window = m_field->window();
    m_window->installEventFilter(this);
    scheduleFocus();
}

bool InitialFieldFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        scheduleFocus();
    return false;
}

void InitialFieldFocus::scheduleFocus() {
    // After the current event, and never inside a menu's or a modal dialog's own handling.
    QTimer::singleShot(0, this, [this] { focusWhenReady(); });
}

void InitialFieldFocus::focusWhenReady() {
    if (m_didFocus || !m_field)
        return;
    QWidget* window = m_field->window();
    if (!window || !window->isVisible())
        return;
    if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    if (!window->isActiveWindow())
        return;
    m_didFocus = true;
    m_field->setFocus(Qt::OtherFocusReason);
    if (!m_field->hasFocus()) {
        m_didFocus = false;
        return;
    }
    m_field->selectAll();
    stopWaiting();
}

void InitialFieldFocus::stopWaiting() {
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}
