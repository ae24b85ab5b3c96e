/*
 * Hosts one replaceable content widget in a top-level window whose size follows that content, and
 * presents it in front even when it is minimised.
 */
#include "SettingsWindow.h"

#include "WindowActivation.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings-window"));
    setWindowTitle(QStringLiteral("Quorvel Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the content's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setContent(new QWidget);
}

void SettingsWindow::setContent(QWidget* content) {
    delete m_content;
    m_content = content;
    layout()->addWidget(content);
}

void SettingsWindow::present() {
    show();
    // show() alone leaves a minimised window minimised; showNormal restores it.
    if (isMinimized()) {
        showNormal();
    }
    WindowActivation::bringForward(*this);
}
