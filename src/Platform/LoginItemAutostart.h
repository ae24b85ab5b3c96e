#pragma once

#include "LoginItem.h"

// Launch at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/dev.tessom.quorvel.desktop, that runs `executable`.
class LoginItemAutostart final : public LoginItem {
public:
    LoginItemAutostart(QString entryPath, QString executable);
    // The entry of this user for the running app's executable.
    static QString standardEntryPath();

    Status status() const override;
    bool registerItem(QString* error = nullptr) override;
    bool unregisterItem(QString* error = nullptr) override;
    void openFolder(Workspace& workspace) const override;

private:
    QString m_entryPath;
    QString m_executable;
};
