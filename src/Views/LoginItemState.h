#pragma once

#include "Platform/LoginItem.h"

#include <QObject>
#include <QString>
#include <optional>

// The settings window's view of the app's login item: the status as last read and the message of
// the last failed launch-at-login change. The status is only re-read on request, so a change made
// elsewhere shows when the window asks again (shown, activated, after a change of its own).
class LoginItemState : public QObject {
    Q_OBJECT
public:
    explicit LoginItemState(LoginItem& item, QObject* parent = nullptr);

    LoginItem::Status status() const { return m_status; }
    // On while the item is enabled or waits for the user's approval.
    bool launchesAtLogin() const;
    const std::optional<QString>& launchError() const { return m_launchError; }

    void refresh();
    // Registers or unregisters the item, keeps the failure message, then reads the status again
    // so that it shows what the system reports rather than what was asked for.
    void setLaunchAtLogin(bool enabled);

    static QString failureMessage();

signals:
    void statusChanged();
    void launchErrorChanged();

private:
    void setLaunchError(std::optional<QString> error);

    LoginItem& m_item;
    LoginItem::Status m_status;
    std::optional<QString> m_launchError;
};
