#pragma once

#include "StatusItem.h"
#include "StatusStripWindow.h"

// The status item as the app's own strip window, the last resort when no panel hosts items.
// Where showing a window may take the keyboard focus (native Wayland), the strip waits to be
// presented on the user's request instead of showing itself, and goes again when the compositor
// hands it the focus after the app's other windows have closed.
class StripStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit StripStatusItem(bool showsItself = true, QObject* parent = nullptr);

    void setContent(const StatusItemContent& content) override;
    void present();
    QRect place() const override;
    QWindow* menuParent() const override;

    const StatusStripWindow& window() const { return m_window; }

private:
    StatusStripWindow m_window;
    StatusItemContent m_content;
    bool m_showsItself;
    bool m_announced = false;
};
