/*
 * Caches the login item's status and the last change error. A signal is emitted only when either
 * one actually differs from the value held.
 */
#include "LoginItemState.h"

#include "Model/LaunchAtLogin.h"

LoginItemState::LoginItemState(LoginItem& item, QObject* parent)
    : QObject(parent), m_item(item), m_status(item.status()) {}

bool LoginItemState::launchesAtLogin() const {
    return m_status == LoginItem::Status::enabled ||
           m_status == LoginItem::Status::requiresApproval;
}

void LoginItemState::refresh() {
    const LoginItem::Status status = m_item.status();
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void LoginItemState::setLaunchAtLogin(bool enabled) {
    // A false result means the change did not take. The fixed failure message is then kept until a
    // later call succeeds, which clears it.
    const bool changed = LaunchAtLogin::setEnabled(enabled, m_item);
    setLaunchError(changed ? std::nullopt : std::optional(failureMessage()));
    refresh();
}

QString LoginItemState::failureMessage() {
    return tr("Could not update the login item. Try again in the desktop’s settings.");
}

void LoginItemState::setLaunchError(std::optional<QString> error) {
    if (error == m_launchError)
        return;
    m_launchError = std::move(error);
    emit launchErrorChanged();
}
