#include "App/TerminationRequests.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct sigaction actionOf(int number) {
    struct sigaction action {};
    ::sigaction(number, nullptr, &action);
    return action;
}

// A request signal quits the event loop; one that cannot be caught is named on standard error and
// keeps none of the others from working.
TEST(TerminationRequests, QuitOnASignalAndNameOneThatCannotBeCaught) {
    testing::internal::CaptureStderr();
    const TerminationRequests requests({SIGKILL, SIGUSR1});
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Quorvel: cannot catch SIGKILL: Invalid argument\n"), std::string::npos)
        << told;

    QTimer::singleShot(0, [] { ::raise(SIGUSR1); });
    // Only a broken handler lets this run; it ends the loop with another code.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(30000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// What a signal did before (here: ignored, as `nohup` leaves SIGHUP) is what it does afterwards.
TEST(TerminationRequests, PutBackTheActionsTheyReplaced) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &before), 0);
    {
        const TerminationRequests requests({SIGUSR2});
        EXPECT_NE(actionOf(SIGUSR2).sa_handler, SIG_IGN);
    }
    EXPECT_EQ(actionOf(SIGUSR2).sa_handler, SIG_IGN);
    ::sigaction(SIGUSR2, &before, nullptr);
}

} // namespace
