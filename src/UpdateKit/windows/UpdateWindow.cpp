/*
 * Rebuilds the update window from scratch at each step. beginStep swaps in a new content widget
 * with a heading and an optional message; the step then adds a progress bar, release notes or
 * buttons, and present appends the button row and brings the window forward. m_layout, m_buttons,
 * m_progress and m_progressText point into the current content widget and are replaced by every
 * beginStep, so within one step beginStep comes first and present last. Button clicks call the
 * actions given with the step, and setProgress acts only while the current step has a bar. Text
 * from the feed reaches the window only through plain-text labels or the release notes view.
 */
#include "UpdateWindow.h"

#include "Platform/Workspace.h"
#include "ReleaseNotesView.h"
#include "UpdateKit/TransportPolicy.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace UpdateKit {

namespace {
// Texts of the feed take part in what labels show: never as markup, which could name files.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}
} // namespace

UpdateWindow::UpdateWindow(QString appName, Workspace& workspace)
    : m_appName(std::move(appName)), m_workspace(workspace) {
    setObjectName(QStringLiteral("updatekit-window"));
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Software Update"));
    setMinimumWidth(420);
    auto* outer = new QVBoxLayout(this);
    // The outer layout has no margins; each step's content widget carries its own margins, set in
    // beginStep.
    outer->setContentsMargins(0, 0, 0, 0);
}

void UpdateWindow::beginStep(const QString& title, const QString& message) {
    if (m_content) {
        // Later, not now: the button that led here may still be in its click.
        m_content->setEnabled(false);
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointed into the old content. Clearing them makes setProgress ignore progress reports
    // during a step without a bar, such as the update prompt.
    m_progress = nullptr;
    m_progressText = nullptr;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(20, 18, 20, 16);
    m_layout->setSpacing(10);
    auto* heading = plainLabel(title, m_content);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    heading->setObjectName(QStringLiteral("updatekit-title"));
    m_layout->addWidget(heading);
    if (!message.isEmpty()) {
        auto* text = plainLabel(message, m_content);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("updatekit-message"));
        m_layout->addWidget(text);
    }
    // Not attached yet: present adds this row last, so the buttons sit below everything the step
    // added. The stretch pushes them to the right.
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
}

void UpdateWindow::addProgress(bool determinate) {
    m_progress = new QProgressBar(m_content);
    m_progress->setObjectName(QStringLiteral("updatekit-progress"));
    m_progress->setTextVisible(false);
    // A determinate bar counts in thousandths of the total. A range of 0 to 0 makes QProgressBar
    // show a busy indicator.
    m_progress->setRange(0, determinate ? 1000 : 0);
    m_layout->addWidget(m_progress);
    m_progressText = plainLabel(QString(), m_content);
    m_layout->addWidget(m_progressText);
}

QPushButton* UpdateWindow::addButton(const QString& text, const QString& name, Action action) {
    auto* button = new QPushButton(text, m_content);
    button->setObjectName(name);
    // The connection uses the window as its context, so it is dropped when the window is
    // destroyed. Deleting the old content also deletes its buttons and their connections.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_buttons->addWidget(button);
    return button;
}

void UpdateWindow::present() {
    m_layout->addLayout(m_buttons);
    show();
    raise();
    activateWindow();
}

void UpdateWindow::showCancellableProgress(const QString& title, bool determinate, Action cancel) {
    beginStep(title, QString());
    addProgress(determinate);
    addButton(tr("Cancel"), QStringLiteral("updatekit-cancel"), std::move(cancel));
    present();
}

void UpdateWindow::showChecking(Action cancel) {
    showCancellableProgress(tr("Checking for updates…"), false, std::move(cancel));
}

void UpdateWindow::addReleaseNotes(const AppcastItem& item) {
    // Inline HTML takes precedence: when present, the notes address is not offered at all.
    if (!item.releaseNotesHTML.isEmpty()) {
        auto* notes = new ReleaseNotesView(m_workspace, m_content);
        notes->setObjectName(QStringLiteral("updatekit-release-notes"));
        notes->setReleaseNotes(item.releaseNotesHTML);
        notes->setMinimumHeight(160);
        m_layout->addWidget(notes, 1);
        return;
    }
    // Without HTML, a link is shown only for an address TransportPolicy accepts; otherwise the
    // step has no release notes element.
    if (TransportPolicy::allows(item.releaseNotesURL)) {
        // The link's markup is the window's own; the address stays out of it.
        auto* link = new QLabel(
            QStringLiteral("<a href=\"#\">%1</a>").arg(tr("Release notes").toHtmlEscaped()),
            m_content);
        link->setTextFormat(Qt::RichText);
        link->setObjectName(QStringLiteral("updatekit-release-notes"));
        connect(link, &QLabel::linkActivated, this,
                [this, page = item.releaseNotesURL] { m_workspace.open(page); });
        m_layout->addWidget(link);
    }
}

void UpdateWindow::showUpdateFound(const AppcastItem& item, ChoiceAction choose) {
    beginStep(tr("A new version of %1 is available!").arg(m_appName),
              item.isInformationOnlyUpdate
                  ? tr("%1 %2 is now available. It cannot be installed from here; learn more on "
                       "its page.")
                        .arg(m_appName, item.displayVersionString)
                  : tr("%1 %2 is now available. Would you like to install it now?")
                        .arg(m_appName, item.displayVersionString));
    addReleaseNotes(item);
    addButton(tr("Skip This Version"), QStringLiteral("updatekit-skip"),
              [choose] { choose(UpdateChoice::skip); });
    addButton(tr("Remind Me Later"), QStringLiteral("updatekit-later"),
              [choose] { choose(UpdateChoice::dismiss); });
    // An information-only update gets no install button. Learn More opens the item's page and then
    // answers dismiss, so the prompt is still answered exactly once.
    if (item.isInformationOnlyUpdate) {
        const QUrl page = item.infoURL;
        addButton(tr("Learn More…"), QStringLiteral("updatekit-learn-more"), [this, choose, page] {
            m_workspace.open(page);
            choose(UpdateChoice::dismiss);
        })->setDefault(true);
    } else {
        addButton(tr("Install Update"), QStringLiteral("updatekit-install"), [choose] {
            choose(UpdateChoice::install);
        })->setDefault(true);
    }
    present();
}

void UpdateWindow::showDownloading(Action cancel) {
    showCancellableProgress(tr("Downloading update…"), true, std::move(cancel));
}

void UpdateWindow::setProgress(std::int64_t received, std::int64_t total) {
    if (!m_progress || total <= 0)
        return;
    // Received is clamped to total, so the value never exceeds 1000. For example, 3 MB of 4 MB
    // gives 3 × 1000 / 4 = 750; an unknown or zero total returned earlier, before this division.
    m_progress->setValue(static_cast<int>(std::min<std::int64_t>(received, total) * 1000 / total));
    const QLocale locale;
    m_progressText->setText(
        tr("%1 of %2").arg(locale.formattedDataSize(received), locale.formattedDataSize(total)));
}

void UpdateWindow::showExtracting() {
    beginStep(tr("Extracting update…"), QString());
    addProgress(false);
    present();
}

void UpdateWindow::showReady(const QString& installButtonName, ChoiceAction choose) {
    beginStep(tr("Ready to Install"),
              tr("The update is ready. %1 will quit, install it and open again.").arg(m_appName));
    addButton(tr("Later"), QStringLiteral("updatekit-install-later"),
              [choose] { choose(UpdateChoice::dismiss); });
    addButton(tr("Install and Relaunch"), installButtonName, [choose] {
        choose(UpdateChoice::install);
    })->setDefault(true);
    present();
}

void UpdateWindow::endStep() {
    if (m_content)
        m_content->setEnabled(false);
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Only a spontaneous close, one that comes from the window system, is reported; the program's
    // own close() or hide() does not emit closedByUser. An event that was ignored is not reported
    // either.
    if (event->isAccepted() && event->spontaneous())
        emit closedByUser();
}

} // namespace UpdateKit
