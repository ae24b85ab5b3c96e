#pragma once

#include "StatusItem.h"

#include <QSystemTrayIcon>

// The status item through Qt's own tray icon, for panels with an XEmbed system tray: the square
// glyph, with the times as its tooltip.
class TrayIconStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit TrayIconStatusItem(QObject* parent = nullptr);

    void setContent(const StatusItemContent& content) override;
    QRect place() const override { return m_icon.geometry(); }

    const QSystemTrayIcon& icon() const { return m_icon; }

private:
    QSystemTrayIcon m_icon;
    StatusItemContent m_content;
};
