#pragma once

#include "UpdateKit/UserDriver.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class Workspace;

namespace UpdateKit {

class UpdateWindow;

// The standard user driver: shows each step in Qt Widgets. Subclasses override a step to learn
// about it and hand on to this implementation.
//
// The steps of a session share one update window (checking, update found, download progress,
// extracting, ready to install), which this driver owns. Results (no update, an error) are
// application-modal alerts: their steps return when the alert is closed, and only then call the
// acknowledgement. The ready window's install button has the object name
// installAndRelaunchButtonName. Links in the windows open through the workspace.
class StandardUserDriver : public QObject, public UserDriver {
    Q_OBJECT
public:
    static constexpr const char* installAndRelaunchButtonName = "updatekit-install-and-relaunch";

    // The workspace must outlive the driver.
    StandardUserDriver(const QString& hostBundlePath, Workspace& workspace,
                       QObject* parent = nullptr);
    ~StandardUserDriver() override;

    void showUserInitiatedUpdateCheck(Cancellation cancellation) override;
    void showUpdateFound(const AppcastItem& item, const UserUpdateState& state,
                         Reply reply) override;
    void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) override;
    void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) override;
    void showDownloadInitiated(Cancellation cancellation) override;
    void showDownloadProgress(std::int64_t received, std::int64_t total) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showReadyToInstallAndRelaunch(Reply reply) override;
    void dismissUpdateInstallation() override;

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

    Workspace& m_workspace;
    QString m_appName;
    Reply m_updateFoundReply;
    Reply m_readyReply;
    Cancellation m_cancellation;
    QPointer<UpdateWindow> m_window;
};

} // namespace UpdateKit
