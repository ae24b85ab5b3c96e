#pragma once

#include "StatusItem.h"
#include "StatusStripWindow.h"

// The status item as the app's own strip window, the last resort when no panel hosts items.
class StripStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit StripStatusItem(QObject* parent = nullptr);

    void setContent(const StatusItemContent& content) override;

    const StatusStripWindow& window() const { return m_window; }

private:
    StatusStripWindow m_window;
    StatusItemContent m_content;
};
