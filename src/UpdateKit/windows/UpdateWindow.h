#pragma once

#include "UpdateKit/AppcastItem.h"
#include "UpdateKit/UpdateChoice.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Workspace;

namespace UpdateKit {

// The one window of an update session, showing one step at a time: checking, update found,
// download progress, extracting, ready to install. Its buttons call the actions given with each
// step; closing the window by hand is reported as closedByUser(). GUI thread.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    using ChoiceAction = std::function<void(UpdateChoice)>;

    // Links open through `workspace`, which must outlive the window.
    UpdateWindow(QString appName, Workspace& workspace);

    void showChecking(Action cancel);
    void showUpdateFound(const AppcastItem& item, ChoiceAction choose);
    void showDownloading(Action cancel);
    void setProgress(std::int64_t received, std::int64_t total);
    void showExtracting();
    void showReady(const QString& installButtonName, ChoiceAction choose);
    // The step shown was answered: its buttons take no more clicks.
    void endStep();

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Empties the window and gives it a title and a message; the step adds the rest.
    void beginStep(const QString& title, const QString& message);
    void addProgress(bool determinate);
    // A step that waits with a progress bar and a Cancel button: checking and downloading.
    void showCancellableProgress(const QString& title, bool determinate, Action cancel);
    void addReleaseNotes(const AppcastItem& item);
    QPushButton* addButton(const QString& text, const QString& name, Action action);
    void present();

    QString m_appName;
    Workspace& m_workspace;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
};

} // namespace UpdateKit
