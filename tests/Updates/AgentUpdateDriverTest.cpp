/*
 * Tests AgentUpdateDriver, which takes the update framework's show… callbacks on one side and an
 * agent's install, cancel and dismissResult calls on the other. It reports its state as a JSON
 * status with a phase, the version, a message and three can- flags. The fixture records what the
 * framework would receive: prompt answers, ready answers and calls to cancel callbacks. Helpers
 * move a session forward in order: startCheck, then findUpdate, then reachReady. An agent's choice
 * reaches the framework only after a pause on the event loop, so tests wait for it with waitFor.
 */
#include "support/updates/AgentUpdateDriver.h"

#include "RecordingWorkspace.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

using UpdateKit::AppcastItem;
using UpdateKit::UpdateChoice;

namespace {

// A driver in the middle of a session, with what the framework would receive recorded: the
// answers to its prompt and ready step and the calls of its cancel callback.
class AgentUpdateDriverTest : public ::testing::Test {
protected:
    void startCheck() {
        // Each cancel callback handed to the driver only counts its calls, so tests can check
        // which callback cancel() used.
        driver.showUserInitiatedUpdateCheck([this] { ++cancelCalls; });
    }
    // Starts a check first so the prompt arrives inside a session; the third item field carries
    // informationOnly, and the prompt's answers are recorded.
    void findUpdate(bool informationOnly = false) {
        startCheck();
        driver.showUpdateFound({QStringLiteral("2.0"), QStringLiteral("2.0"), informationOnly}, {},
                               [this](UpdateChoice choice) { promptAnswers.push_back(choice); });
    }
    void reachReady() {
        driver.showReadyToInstallAndRelaunch(
            [this](UpdateChoice choice) { readyAnswers.push_back(choice); });
    }
    // Spins the event loop for up to 2000 ms until the list holds count answers and returns false
    // on timeout; the list is taken by reference so answers pushed during the wait are seen.
    bool waitFor(const std::vector<UpdateChoice>& answers, std::size_t count) {
        return QTest::qWaitFor([&] { return answers.size() >= count; }, 2000);
    }
    nlohmann::json status() const { return driver.status(); }

    RecordingWorkspace workspace;
    AgentUpdateDriver driver{QString(), workspace};
    std::vector<UpdateChoice> promptAnswers;
    std::vector<UpdateChoice> readyAnswers;
    int cancelCalls = 0;
};

// An idle driver refuses every agent action, even install with an empty version.
TEST_F(AgentUpdateDriverTest, FreshDriverIsIdle) {
    EXPECT_EQ(status(), (nlohmann::json{{"phase", "idle"},
                                        {"version", ""},
                                        {"message", ""},
                                        {"can-install", false},
                                        {"can-cancel", false},
                                        {"can-dismiss", false}}));
    EXPECT_FALSE(driver.install(QStringLiteral("")));
    EXPECT_FALSE(driver.cancel());
    EXPECT_FALSE(driver.dismissResult());
}

// An information-only update shows as available, but it can be neither installed nor cancelled.
TEST_F(AgentUpdateDriverTest, InformationOnlyUpdateCannotBeInstalled) {
    findUpdate(true);
    EXPECT_EQ(status()["phase"], "available");
    EXPECT_EQ(status()["version"], "2.0");
    EXPECT_EQ(status()["can-install"], false);
    EXPECT_EQ(status()["can-cancel"], false);
    EXPECT_FALSE(driver.install(QStringLiteral("2.0")));
}

// install() succeeds only for the version that was found ("2.1" is refused and the phase stays
// available). It moves the phase to downloading at once, but the install answer reaches the
// framework only after a pause, and the prompt is already closed to other answers.
TEST_F(AgentUpdateDriverTest, AgentAcceptsTheFoundVersionAndInstallsWithoutTheReadyWindow) {
    findUpdate();
    EXPECT_EQ(status()["can-install"], true);
    EXPECT_EQ(status()["can-cancel"], true);
    EXPECT_FALSE(driver.install(QStringLiteral("2.1")));
    EXPECT_EQ(status()["phase"], "available");

    EXPECT_TRUE(driver.install(QStringLiteral("2.0")));
    EXPECT_EQ(status()["phase"], "downloading");
    EXPECT_TRUE(promptAnswers.empty()) << "the framework hears the choice only after the pause";
    EXPECT_FALSE(driver.answerUpdateFound(UpdateChoice::dismiss)) << "the prompt was closed";
    ASSERT_TRUE(waitFor(promptAnswers, 1));
    EXPECT_EQ(promptAnswers, std::vector<UpdateChoice>{UpdateChoice::install});

    driver.showDownloadInitiated([this] { ++cancelCalls; });
    EXPECT_EQ(status()["phase"], "downloading");
    driver.showDownloadDidStartExtractingUpdate();
    EXPECT_EQ(status()["phase"], "extracting");
    EXPECT_EQ(status()["can-cancel"], true) << "the unpacking can be stopped";
    reachReady();
    EXPECT_EQ(status()["phase"], "installing");
    EXPECT_EQ(status()["can-cancel"], false) << "the install cannot be stopped";
    EXPECT_FALSE(driver.cancel());
    // Because the agent already accepted this version, the ready step goes straight to installing
    // and offers no ready window, again answering install only after a pause.
    EXPECT_FALSE(driver.canInstallAndRelaunch()) << "no ready window for an accepted version";
    ASSERT_TRUE(waitFor(readyAnswers, 1));
    EXPECT_EQ(readyAnswers, std::vector<UpdateChoice>{UpdateChoice::install});
    EXPECT_EQ(cancelCalls, 0);
}

// One driver runs two sessions in a row: the second findUpdate starts a new check. The user's
// answer is recorded at once with no waiting, unlike the agent's deferred install.
TEST_F(AgentUpdateDriverTest, UserAnswersInTheFrameworksWindows) {
    struct Case {
        UpdateChoice choice;
        const char* promptPhase;
        const char* readyPhase;
    };
    for (const Case& testCase : {Case{UpdateChoice::install, "downloading", "installing"},
                                 Case{UpdateChoice::skip, "dismissed", "dismissed"}}) {
        findUpdate();
        ASSERT_TRUE(driver.answerUpdateFound(testCase.choice));
        EXPECT_EQ(status()["phase"], testCase.promptPhase);
        EXPECT_EQ(status()["can-install"], false);
        EXPECT_FALSE(driver.install(QStringLiteral("2.0"))) << "the prompt is answered once";
        EXPECT_FALSE(driver.cancel());
        reachReady();
        ASSERT_TRUE(driver.answerReadyToInstall(testCase.choice));
        EXPECT_EQ(status()["phase"], testCase.readyPhase);
    }
    EXPECT_EQ(promptAnswers,
              (std::vector<UpdateChoice>{UpdateChoice::install, UpdateChoice::skip}));
}

// When the user accepted in the prompt, the ready window is what the agent installs from: the
// phase stays ready until the deferred answer arrives, then becomes installing.
TEST_F(AgentUpdateDriverTest, AgentInstallsFromTheReadyWindowAfterThePause) {
    findUpdate();
    driver.answerUpdateFound(UpdateChoice::install);
    driver.showDownloadInitiated([this] { ++cancelCalls; });
    driver.showDownloadDidStartExtractingUpdate();
    reachReady();
    EXPECT_EQ(status()["can-install"], true);
    EXPECT_EQ(status()["can-cancel"], false) << "the unpacking is over";
    EXPECT_FALSE(driver.cancel());
    EXPECT_FALSE(driver.install(QStringLiteral("2.1")));
    EXPECT_TRUE(driver.install(QStringLiteral("2.0")));
    EXPECT_EQ(status()["phase"], "ready");
    ASSERT_TRUE(waitFor(readyAnswers, 1));
    EXPECT_EQ(readyAnswers, std::vector<UpdateChoice>{UpdateChoice::install});
    EXPECT_EQ(status()["phase"], "installing");
}

// Dismissing during the pause moves to dismissed, and half a second later still no ready answer
// has been sent.
TEST_F(AgentUpdateDriverTest, ReadyWindowClosedDuringThePauseIsNotClicked) {
    findUpdate();
    driver.answerUpdateFound(UpdateChoice::install);
    reachReady();
    ASSERT_TRUE(driver.install(QStringLiteral("2.0")));
    driver.dismissUpdateInstallation();
    EXPECT_EQ(status()["phase"], "dismissed");
    QTest::qWait(500);
    EXPECT_TRUE(readyAnswers.empty());
}

// On an open prompt, cancel() answers dismiss instead of calling the check's cancel callback, and
// the prompt then refuses a later answer.
TEST_F(AgentUpdateDriverTest, CancelDeclinesAPromptOrCallsTheCancelCallback) {
    findUpdate();
    EXPECT_TRUE(driver.cancel());
    EXPECT_EQ(status()["phase"], "cancelled");
    EXPECT_EQ(promptAnswers, std::vector<UpdateChoice>{UpdateChoice::dismiss});
    EXPECT_EQ(cancelCalls, 0);
    EXPECT_FALSE(driver.answerUpdateFound(UpdateChoice::install));

    startCheck();
    // Without a prompt, cancel() calls the newest callback: first the check's, then the
    // download's. Once the phase is cancelled nothing is left, so a third cancel() is refused.
    EXPECT_TRUE(driver.cancel());
    EXPECT_EQ(cancelCalls, 1);
    driver.showDownloadInitiated([this] { ++cancelCalls; });
    EXPECT_TRUE(driver.cancel());
    EXPECT_EQ(cancelCalls, 2);
    EXPECT_EQ(status()["phase"], "cancelled");
    EXPECT_FALSE(driver.cancel());

    driver.showDownloadInitiated([this] { ++cancelCalls; });
    driver.showDownloadDidStartExtractingUpdate();
    EXPECT_TRUE(driver.cancel()) << "the download's callback also stops the unpacking";
    EXPECT_EQ(cancelCalls, 3);
    EXPECT_EQ(status()["phase"], "cancelled");
}

// A scheduled check or a download nobody asked for shows no step and leaves the phase as it is,
// but an agent stops it as it stops the user's check; once it is over, nothing is left to cancel.
TEST_F(AgentUpdateDriverTest, SessionsNobodyAskedForCanBeCancelled) {
    // The same driver runs both rounds; cancelCalls is reset, and the phase is compared with the
    // status just before the session starts rather than with a fixed value.
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "ended on its own");
        cancelCalls = 0;
        const nlohmann::json before = status();
        driver.backgroundSessionStarted([this] { ++cancelCalls; });
        const nlohmann::json running = status();
        EXPECT_EQ(running["phase"], before["phase"]);
        EXPECT_EQ(running["can-cancel"], true);
        EXPECT_EQ(running["can-install"], false);
        if (cancelled) {
            EXPECT_TRUE(driver.cancel());
            EXPECT_EQ(cancelCalls, 1);
            EXPECT_EQ(status()["phase"], "cancelled");
        }
        driver.backgroundSessionEnded();
        EXPECT_EQ(status()["can-cancel"], false);
        EXPECT_FALSE(driver.cancel());
        EXPECT_EQ(cancelCalls, cancelled ? 1 : 0);
    }
}

// The alert calls return only after the alert closes, so the timer runs inside the alert's modal
// loop. The captured flags start at the opposite of what is expected, so a timer that never fires
// fails the test.
TEST_F(AgentUpdateDriverTest, ResultAlertIsDismissedWhileItsModalLoopRuns) {
    struct Case {
        bool updaterError;
        const char* phase;
    };
    for (const Case& testCase : {Case{false, "no-update"}, Case{true, "failed"}}) {
        findUpdate();
        const UpdateKit::UpdateError error{QStringLiteral("You're up to date.")};
        nlohmann::json statusWhileOpen;
        bool cancelled = true, installed = true, dismissed = false, acknowledgedWhileOpen = true;
        bool acknowledged = false;
        // Runs after the driver's capture, inside the alert's modal loop.
        QTimer::singleShot(50, [&] {
            statusWhileOpen = status();
            acknowledgedWhileOpen = acknowledged;
            cancelled = driver.cancel();
            installed = driver.install(QStringLiteral("2.0"));
            dismissed = driver.dismissResult();
        });
        const auto acknowledge = [&acknowledged] { acknowledged = true; };
        if (testCase.updaterError)
            driver.showUpdaterError(error, acknowledge);
        else
            driver.showUpdateNotFound(error, acknowledge);
        // While the alert is open, the version from the found update stays and the message is the
        // alert text; only dismissing is allowed.
        EXPECT_EQ(statusWhileOpen, (nlohmann::json{{"phase", testCase.phase},
                                                   {"version", "2.0"},
                                                   {"message", "You're up to date."},
                                                   {"can-install", false},
                                                   {"can-cancel", false},
                                                   {"can-dismiss", true}}));
        // The acknowledgement runs only after dismissResult() closes the alert, not while it is
        // showing.
        EXPECT_FALSE(acknowledgedWhileOpen);
        EXPECT_FALSE(cancelled);
        EXPECT_FALSE(installed);
        EXPECT_TRUE(dismissed);
        EXPECT_TRUE(acknowledged);
        EXPECT_EQ(status()["can-dismiss"], false);
        EXPECT_FALSE(driver.dismissResult());
        startCheck();
        EXPECT_EQ(status()["message"], "") << "a new check forgets the last result";
        EXPECT_EQ(status()["version"], "");
    }
}

// With an application-modal dialog in front of the result alert, dismissResult() is refused; once
// that dialog closes, the alert can be dismissed. dismissedBehind starts true so it must actually
// be set to false.
TEST_F(AgentUpdateDriverTest, ResultAlertBehindAnotherModalWindowIsNotDismissed) {
    startCheck();
    bool dismissedBehind = true;
    QTimer::singleShot(50, [&] {
        QDialog front;
        front.setWindowModality(Qt::ApplicationModal);
        QTimer::singleShot(50, [&] {
            dismissedBehind = driver.dismissResult();
            front.done(0);
        });
        front.exec();
        EXPECT_TRUE(driver.dismissResult());
    });
    driver.showUpdaterError({QStringLiteral("The feed could not be read.")}, [] {});
    EXPECT_FALSE(dismissedBehind);
    EXPECT_EQ(status()["phase"], "failed");
}

// Dismissing the interface during an accepted download keeps the downloading phase but takes away
// cancelling, and the accepted version is dropped: the ready step then shows a ready window
// instead of installing.
TEST_F(AgentUpdateDriverTest, DismissingTheInterfaceDuringADownloadKeepsThePhase) {
    findUpdate();
    ASSERT_TRUE(driver.install(QStringLiteral("2.0")));
    driver.showDownloadInitiated([this] { ++cancelCalls; });
    driver.dismissUpdateInstallation();
    EXPECT_EQ(status()["phase"], "downloading");
    EXPECT_EQ(status()["can-cancel"], false);
    reachReady();
    EXPECT_EQ(status()["phase"], "ready") << "the accepted version was dropped";
    EXPECT_TRUE(driver.canInstallAndRelaunch());

    // Outside a download, the same dismissal moves the phase to dismissed.
    startCheck();
    driver.dismissUpdateInstallation();
    EXPECT_EQ(status()["phase"], "dismissed");
}

} // namespace
