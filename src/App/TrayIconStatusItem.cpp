/*
 * Adapts a QSystemTrayIcon to the StatusItem interface. A click or middle click becomes activated
 * with the icon's geometry, and a context request becomes menuRequested at the cursor. setContent
 * rebuilds the icon, sets the tooltip and, the first time, shows the icon and emits shown.
 */
#include "TrayIconStatusItem.h"

#include <QCursor>
#include <QPixmap>

TrayIconStatusItem::TrayIconStatusItem(QObject* parent) : StatusItem(parent) {
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                case QSystemTrayIcon::MiddleClick:
                    emit activated(m_icon.geometry());
                    break;
                case QSystemTrayIcon::Context:
                    emit menuRequested(QCursor::pos());
                    break;
                default:
                    break;
                }
            });
}

void TrayIconStatusItem::setContent(const StatusItemContent& content) {
    // Keeps the old content only to compare icons; each image becomes one size of the same QIcon.
    const StatusItemContent previous = std::exchange(m_content, content);
    // The tray copies the icon into its own window: hand it over only when it changed.
    if (previous.icons != content.icons) {
        QIcon icon;
        for (const QImage& image : content.icons) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
        m_icon.setIcon(icon);
    }
    m_icon.setToolTip(content.accessibleText);
    if (!m_icon.isVisible()) {
        m_icon.show();
        emit shown();
    }
}
