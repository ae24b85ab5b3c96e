#pragma once

#include "AppcastItem.h"
#include "UpdateChoice.h"
#include "UpdateError.h"
#include "UserUpdateState.h"

#include <QObject>
#include <QString>
#include <functional>

namespace UpdateKit {

// Shows an update session to the user, one virtual method per step; the Updater calls them on the
// GUI thread. Subclasses override a step to learn about it and hand on to this implementation.
// This version has no windows yet: it holds the open prompts so that their answers can be given
// through answerUpdateFound() and answerReadyToInstall(), and it acknowledges results at once.
class StandardUserDriver : public QObject {
    Q_OBJECT
public:
    using Cancellation = std::function<void()>;
    using Acknowledgement = std::function<void()>;
    using Reply = std::function<void(UpdateChoice)>;

    explicit StandardUserDriver(QString hostBundlePath, QObject* parent = nullptr);

    const QString& hostBundlePath() const { return m_hostBundlePath; }

    virtual void showUserInitiatedUpdateCheck(Cancellation cancellation);
    virtual void showUpdateFound(const AppcastItem& item, const UserUpdateState& state,
                                 Reply reply);
    virtual void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement);
    virtual void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement);
    virtual void showDownloadInitiated(Cancellation cancellation);
    virtual void showDownloadDidStartExtractingUpdate();
    // Answered asynchronously: the reply is called once the user decides.
    virtual void showReadyToInstallAndRelaunch(Reply reply);
    virtual void dismissUpdateInstallation();

    // The buttons of the update prompt and the ready window; false when that step is not open.
    bool answerUpdateFound(UpdateChoice choice);
    bool canInstallAndRelaunch() const { return static_cast<bool>(m_readyReply); }
    bool answerReadyToInstall(UpdateChoice choice);

private:
    static bool answer(Reply& pending, UpdateChoice choice);

    QString m_hostBundlePath;
    Reply m_updateFoundReply;
    Reply m_readyReply;
};

} // namespace UpdateKit
