/*
 * Tests StandardUserDriver, the window-based interface for update steps. Each prompt takes a Reply
 * callback, which must be called at most once, and dismissing the installation drops a pending
 * prompt. Buttons and labels are found by object name in the driver's update window. Texts from
 * the feed are shown as plain text. Links open through the recording workspace, and only where
 * allowed. Result alerts are application-modal and acknowledged only when closed.
 */
#include "UpdateKit/windows/StandardUserDriver.h"

#include "RecordingWorkspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using UpdateKit::AppcastItem;
using UpdateKit::StandardUserDriver;
using UpdateKit::UpdateChoice;

namespace {

class StandardUserDriverTest : public ::testing::Test {
protected:
    // Only an enabled, visible button in a visible window counts. nullptr therefore means the step
    // does not offer the button or its prompt was already answered.
    QPushButton* button(const char* name) const {
        QWidget* window = driver.updateWindow();
        if (!window || !window->isVisible())
            return nullptr;
        for (QPushButton* found : window->findChildren<QPushButton*>(QLatin1String(name))) {
            if (found->isEnabled() && found->isVisible())
                return found;
        }
        return nullptr;
    }
    // The label of the step on screen (those of earlier steps are hidden until deleted).
    QLabel* label(const char* name) const {
        for (QLabel* found : driver.updateWindow()->findChildren<QLabel*>(QLatin1String(name))) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // Each reply appends its choice, so `answers` shows both the order of replies and how many
    // there were.
    StandardUserDriver::Reply record() {
        return [this](UpdateChoice choice) { answers.push_back(choice); };
    }

    RecordingWorkspace workspace;
    StandardUserDriver driver{QString(), workspace};
    std::vector<UpdateChoice> answers;
};

TEST_F(StandardUserDriverTest, PromptsAreAnsweredOnceAndDroppedOnDismiss) {
    // With no prompt showing, an answer is refused.
    EXPECT_FALSE(driver.answerUpdateFound(UpdateChoice::install));
    driver.showUpdateFound({QStringLiteral("2.0"), QStringLiteral("2.0"), false}, {}, record());
    EXPECT_TRUE(driver.answerUpdateFound(UpdateChoice::skip));
    // The update-found prompt was already answered with skip, so a second answer is refused.
    EXPECT_FALSE(driver.answerUpdateFound(UpdateChoice::install));

    driver.showReadyToInstallAndRelaunch(record());
    EXPECT_TRUE(driver.canInstallAndRelaunch());
    // Dismissing drops the pending ready-to-install reply. It is never called, and the window
    // hides.
    driver.dismissUpdateInstallation();
    EXPECT_FALSE(driver.canInstallAndRelaunch());
    EXPECT_FALSE(driver.answerReadyToInstall(UpdateChoice::install));
    EXPECT_FALSE(driver.updateWindow()->isVisible());

    driver.showReadyToInstallAndRelaunch(record());
    EXPECT_TRUE(driver.answerReadyToInstall(UpdateChoice::install));
    // The dismissed prompt added nothing, so only the two answered prompts appear.
    EXPECT_EQ(answers, (std::vector<UpdateChoice>{UpdateChoice::skip, UpdateChoice::install}));
}

TEST_F(StandardUserDriverTest, UpdateFoundWindowShowsTheReleaseAndItsButtonsAnswer) {
    AppcastItem item{QStringLiteral("200"), QStringLiteral("2.0"), false};
    item.releaseNotesHTML = QStringLiteral("<h2>New</h2><p>A <b>bold</b> change</p>");
    struct Case {
        const char* button;
        UpdateChoice choice;
    };
    // The "later" button answers dismiss, not skip.
    for (const Case& testCase : {Case{"updatekit-install", UpdateChoice::install},
                                 Case{"updatekit-skip", UpdateChoice::skip},
                                 Case{"updatekit-later", UpdateChoice::dismiss}}) {
        SCOPED_TRACE(testCase.button);
        answers.clear();
        driver.showUpdateFound(item, {}, record());
        const auto* message =
            driver.updateWindow()->findChild<QLabel*>(QStringLiteral("updatekit-message"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains(QLatin1String("2.0")));
        const auto* notes = driver.updateWindow()->findChild<QTextBrowser*>(
            QStringLiteral("updatekit-release-notes"));
        ASSERT_NE(notes, nullptr);
        // The notes are rendered as rich text, so the heading and the paragraph become two lines
        // without tags.
        EXPECT_EQ(notes->toPlainText(), "New\nA bold change");
        ASSERT_NE(button(testCase.button), nullptr);
        button(testCase.button)->click();
        EXPECT_EQ(answers, std::vector<UpdateChoice>{testCase.choice});
        // After the click, the prompt offers no install button any more.
        EXPECT_EQ(button("updatekit-install"), nullptr) << "the prompt is answered once";
        driver.dismissUpdateInstallation();
    }
}

TEST_F(StandardUserDriverTest, InformationOnlyUpdateOffersNoInstallButton) {
    // The third field is true for this information-only release, so it has no install button.
    AppcastItem item{QStringLiteral("3.0"), QStringLiteral("3.0"), true};
    item.infoURL = QUrl(QStringLiteral("https://example.org/3.0"));
    driver.showUpdateFound(item, {}, record());
    EXPECT_EQ(button("updatekit-install"), nullptr);
    ASSERT_NE(button("updatekit-learn-more"), nullptr);
    button("updatekit-learn-more")->click();
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{item.infoURL});
    // "Learn more" opens the info URL and also answers the prompt as dismiss.
    EXPECT_EQ(answers, std::vector<UpdateChoice>{UpdateChoice::dismiss});
}

TEST_F(StandardUserDriverTest, FeedTextsAreShownAsTextAndTheNotesLinkOpensOnlyWhereAllowed) {
    // Markup inside feed text must show as literal characters. As rich text, the img tag would
    // make the label load /dev/zero.
    const QString markup = QStringLiteral("2.0<img src=\"/dev/zero\">");
    struct Case {
        const char* notesLink;
        bool shown;
    };
    for (const Case& testCase :
         {Case{"https://example.org/notes", true}, Case{"file:///etc/passwd", false},
          Case{"http://example.org/notes", false}}) {
        SCOPED_TRACE(testCase.notesLink);
        workspace.opened.clear();
        AppcastItem item{QStringLiteral("2.0"), markup, false};
        item.releaseNotesURL = QUrl(QLatin1String(testCase.notesLink));
        driver.showUpdateFound(item, {}, record());
        const QLabel* message = label("updatekit-message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_TRUE(message->text().contains(markup));
        QLabel* link = label("updatekit-release-notes");
        // The notes link label exists only for the https URL. The file and plain-http URLs get
        // none.
        ASSERT_EQ(link != nullptr, testCase.shown);
        if (link) {
            EXPECT_TRUE(workspace.opened.empty());
            // The activated link text is "#", yet the item's URL is opened, so the driver opens
            // its own URL, not the text the label passes.
            emit link->linkActivated(QStringLiteral("#"));
            EXPECT_EQ(workspace.opened, std::vector<QUrl>{item.releaseNotesURL});
        }
        driver.dismissUpdateInstallation();
    }
}

TEST_F(StandardUserDriverTest, StepsShowTheirButtonsAndClosingTheWindowIsAWayOut) {
    int cancels = 0;
    driver.showUserInitiatedUpdateCheck([&cancels] { ++cancels; });
    ASSERT_NE(button("updatekit-cancel"), nullptr);
    button("updatekit-cancel")->click();
    EXPECT_EQ(cancels, 1);

    driver.showDownloadInitiated([&cancels] { ++cancels; });
    driver.showDownloadProgress(512, 1024);
    // close() called by the program does not cancel. processEvents lets any handling queued by the
    // close run before the check.
    driver.updateWindow()->close();
    QApplication::processEvents();
    EXPECT_EQ(cancels, 1) << "only a close by the user counts";
    QCloseEvent close;
    // A QCloseEvent built in code is not spontaneous, unlike one coming from the window system.
    QApplication::sendEvent(driver.updateWindow(), &close);
    EXPECT_EQ(cancels, 1) << "a close the program sends is no answer either";

    driver.showReadyToInstallAndRelaunch(record());
    ASSERT_NE(button(StandardUserDriver::installAndRelaunchButtonName), nullptr);
    // The final button is found by the driver's public name constant and answers install.
    button(StandardUserDriver::installAndRelaunchButtonName)->click();
    EXPECT_EQ(answers, std::vector<UpdateChoice>{UpdateChoice::install});
}

TEST_F(StandardUserDriverTest, ResultAlertIsApplicationModalAndAcknowledgedWhenClosed) {
    for (const bool isError : {false, true}) {
        SCOPED_TRACE(isError);
        QString shownText;
        Qt::TextFormat format = Qt::AutoText;
        Qt::WindowModality modality = Qt::NonModal;
        bool acknowledgedWhileOpen = true;
        bool acknowledged = false;
        // show* runs the alert modally and returns only after it closes. This timer fires inside
        // that modal loop and captures the alert's text, format and modality. It also records
        // whether acknowledge had already run, and then closes the alert with done().
        QTimer::singleShot(0, [&] {
            acknowledgedWhileOpen = acknowledged;
            if (auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = alert->text();
                format = alert->textFormat();
                modality = alert->windowModality();
                alert->done(1000);
            }
        });
        // Errors can quote the server: "<img src=...>" must stay text.
        const UpdateKit::UpdateError error{
            QStringLiteral("No version <img src=\"/dev/zero\"> is available.")};
        // Flags that the driver called the acknowledge callback.
        const auto acknowledge = [&acknowledged] { acknowledged = true; };
        if (isError)
            driver.showUpdaterError(error, acknowledge);
        else
            driver.showUpdateNotFound(error, acknowledge);
        EXPECT_EQ(shownText, error.description);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(modality, Qt::ApplicationModal);
        // The callback had not run while the alert was open, so acknowledging happens only on
        // closing.
        EXPECT_FALSE(acknowledgedWhileOpen);
        EXPECT_TRUE(acknowledged);
        // No modal widget remains once the call returns.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
