#pragma once

#include "AppcastItem.h"
#include "UpdateChoice.h"
#include "UpdateError.h"
#include "UserUpdateState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace UpdateKit {

class UpdateWindow;

// Shows an update session to the user, one virtual method per step; the Updater calls them on the
// GUI thread. Subclasses override a step to learn about it and hand on to this implementation.
//
// The steps of a session share one update window (checking, update found, download progress,
// extracting, ready to install), which this driver owns. Results (no update, an error) are
// application-modal alerts: their steps return when the alert is closed, and only then call the
// acknowledgement. The ready window's install button has the object name
// installAndRelaunchButtonName.
class StandardUserDriver : public QObject {
    Q_OBJECT
public:
    using Cancellation = std::function<void()>;
    using Acknowledgement = std::function<void()>;
    using Reply = std::function<void(UpdateChoice)>;

    static constexpr const char* installAndRelaunchButtonName = "updatekit-install-and-relaunch";

    explicit StandardUserDriver(QString hostBundlePath, QObject* parent = nullptr);
    ~StandardUserDriver() override;

    const QString& hostBundlePath() const { return m_hostBundlePath; }

    virtual void showUserInitiatedUpdateCheck(Cancellation cancellation);
    virtual void showUpdateFound(const AppcastItem& item, const UserUpdateState& state,
                                 Reply reply);
    virtual void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement);
    virtual void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement);
    virtual void showDownloadInitiated(Cancellation cancellation);
    // Bytes received so far and the expected total.
    virtual void showDownloadProgress(std::int64_t received, std::int64_t total);
    virtual void showDownloadDidStartExtractingUpdate();
    // Answered asynchronously: the reply is called once the user decides.
    virtual void showReadyToInstallAndRelaunch(Reply reply);
    virtual void dismissUpdateInstallation();

    // What the buttons of the update prompt and the ready window do; false when that step is not
    // open. Each prompt is answered once.
    bool answerUpdateFound(UpdateChoice choice);
    bool canInstallAndRelaunch() const { return static_cast<bool>(m_readyReply); }
    bool answerReadyToInstall(UpdateChoice choice);
    // What the cancel buttons of the checking and download steps do.
    bool cancelRunningStep();

    // The update window while it exists (made at the first step that shows it).
    QWidget* updateWindow() const;

signals:
    // A window of this driver was made: the update window or a result alert. The application may
    // style it like its own windows.
    void windowCreated(QWidget* window);

private:
    bool answer(Reply& pending, UpdateChoice choice);
    UpdateWindow& window();
    void showResult(const UpdateError& error, bool isError);
    void windowClosed();

    QString m_hostBundlePath;
    QString m_appName;
    Reply m_updateFoundReply;
    Reply m_readyReply;
    Cancellation m_cancellation;
    QPointer<UpdateWindow> m_window;
};

} // namespace UpdateKit
