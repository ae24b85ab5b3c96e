#pragma once

#include <QString>

class Workspace;

// The app's login item (launch at login). LoginItemAutostart is the real one; tests may hand in
// their own to reach states the desktop never reports.
class LoginItem {
public:
    enum class Status { enabled, notRegistered, notFound, requiresApproval };

    virtual ~LoginItem() = default;
    virtual Status status() const = 0;
    // Each returns true when the change was made; otherwise `error` (when given) describes why.
    virtual bool registerItem(QString* error = nullptr) = 0;
    virtual bool unregisterItem(QString* error = nullptr) = 0;
    // Opens the folder where the desktop keeps login items, so the user can manage them there.
    virtual void openFolder(Workspace& workspace) const = 0;

    // The app's own login item for this process.
    static LoginItem& shared();
};
