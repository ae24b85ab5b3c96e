#include "TrayIconStatusItem.h"

#include <QPixmap>

TrayIconStatusItem::TrayIconStatusItem(QObject* parent) : StatusItem(parent) {
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    emit activated(m_icon.geometry());
                }
            });
}

void TrayIconStatusItem::setContent(const StatusItemContent& content) {
    if (content == m_content) {
        return;
    }
    m_content = content;
    m_icon.setIcon(QIcon(QPixmap::fromImage(content.image)));
    m_icon.setToolTip(content.accessibleText);
    if (!m_icon.isVisible()) {
        m_icon.show();
        emit shown();
    }
}
