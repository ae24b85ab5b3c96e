#pragma once

#include "UpdateKit/windows/StandardUserDriver.h"
#include "Updates/AgentUpdateControls.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QPushButton;
class QWidget;

// The updater's user driver: records each step of an update session as the phase, version and
// message that agents read, and offers agents the same actions as the update windows' buttons.
// Every step hands on to the standard driver, so people see the usual update interface.
class AgentUpdateDriver : public UpdateKit::StandardUserDriver, public AgentUpdateControls {
    Q_OBJECT
public:
    // The workspace must outlive the driver.
    AgentUpdateDriver(const QString& hostBundlePath, Workspace& workspace,
                      QObject* parent = nullptr);

    UpdateKit::UserDriver& userDriver() override { return *this; }
    nlohmann::json status() const override;

    // The effect follows 0.3 s later.
    bool install(const QString& version) override;
    bool cancel() override;
    // Closes the result alert of "no-update" and "failed".
    bool dismissResult() override;

    void showUserInitiatedUpdateCheck(Cancellation cancellation) override;
    void showUpdateFound(const UpdateKit::AppcastItem& item,
                         const UpdateKit::UserUpdateState& state, Reply reply) override;
    void showUpdateNotFound(const UpdateKit::UpdateError& error,
                            Acknowledgement acknowledgement) override;
    void showUpdaterError(const UpdateKit::UpdateError& error,
                          Acknowledgement acknowledgement) override;
    void showDownloadInitiated(Cancellation cancellation) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showReadyToInstallAndRelaunch(Reply reply) override;
    void dismissUpdateInstallation() override;
    void backgroundSessionStarted(Cancellation cancellation) override;
    void backgroundSessionEnded() override;

private:
    // The pending reply of one update prompt, shared with the reply handed to the framework:
    // whoever answers first takes the handler, so a prompt is answered exactly once.
    struct UpdateChoiceBox {
        Reply handler;
    };

    void recordResult(const QString& phase, const UpdateKit::UpdateError& error);
    // The framework's enabled install-and-relaunch button on screen, while the phase is "ready".
    QPushButton* readyButton() const;
    // Remembers the result alert once its modal loop has put it on screen.
    void captureResultWindow();
    bool installReadyUpdate(const QString& version, QPushButton* button);
    bool installFromPrompt(const QString& version);
    void clearPending();
    void setPhase(QString phase) { m_phase = std::move(phase); }

    QString m_phase;
    std::optional<QString> m_version;
    std::optional<QString> m_message;
    std::shared_ptr<UpdateChoiceBox> m_choice;
    Cancellation m_cancellation;
    std::optional<QString> m_automaticInstallVersion;
    QPointer<QWidget> m_resultWindow;
};
