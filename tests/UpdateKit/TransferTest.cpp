/*
 * Tests CurlTransfer::run against a local server that serves a file of exactly size bytes of 'a'.
 * fetch builds a Transfer for a server path from an exact size, a maximum, one second for the
 * Transfer's fourth value and an optional deadline. It collects the body into received and the
 * last progress report into lastProgress, then returns the outcome. The cases cover a clean
 * download, misbehaving server paths, non-HTTPS addresses and a cancel raised from another thread.
 */
#include "TemporaryFolder.h"
#include "UpdateKit/backend/CurlTransfer.h"
#include "UpdateServer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using UpdateKit::Transfer;

namespace {

// Transfers from update_server.py on 127.0.0.1, of a 100,000-byte file.
class TransferTest : public ::testing::Test {
protected:
    TransferTest() {
        // The constructor body runs after every member is built, so the server already serves the
        // folder this file lands in. The file's 100,000 bytes are what the exact and maximum
        // bounds below are measured against.
        std::ofstream(folder.file("archive"), std::ios::binary) << std::string(size, 'a');
    }

    Transfer::Outcome fetch(const std::string& path, std::optional<std::int64_t> exact,
                            std::int64_t maximum = size,
                            std::optional<std::chrono::milliseconds> deadline = std::nullopt) {
        Transfer transfer{QUrl(QString::fromStdString(server.url(path))), maximum, exact,
                          std::chrono::seconds(1), deadline};
        // Cleared on every call, so each fetch in a loop of cases is judged only by its own body.
        received.clear();
        return UpdateKit::CurlTransfer::run(
            transfer,
            [this](const char* data, std::size_t length) {
                received.append(data, length);
                // Every chunk is accepted, so any ending comes from the transfer's own checks and
                // not from the sink.
                return true;
            },
            [this](std::int64_t bytes, std::int64_t total) {
                // Only the latest report is kept. After a complete download it should read
                // (100000, 100000).
                lastProgress = {bytes, total};
            },
            cancelled);
    }

    static constexpr std::int64_t size = 100'000;
    TemporaryFolder folder;
    UpdateServer server{folder.path()};
    UpdateKit::CancelFlag cancelled;
    std::string received;
    std::pair<std::int64_t, std::int64_t> lastProgress;
};

TEST_F(TransferTest, ReceivesExactlyTheAnnouncedBytes) {
    const auto outcome = fetch("archive", size);
    EXPECT_TRUE(outcome.succeeded()) << outcome.error.value_or(QString()).toStdString();
    EXPECT_EQ(received.size(), static_cast<std::size_t>(size));
    // Both the received count and the total reach size, so progress was reported through to the
    // last byte.
    EXPECT_EQ(lastProgress, std::make_pair(size, size));
}

TEST_F(TransferTest, RefusesBodiesThatBreakTheirBoundsAndUnsafeRoutes) {
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::int64_t> exact;
        std::int64_t maximum;
        const char* message;
        std::optional<std::chrono::milliseconds> deadline = std::nullopt;
    };
    // message is a fragment that the error must contain. For example, LargerThanAllowed leaves
    // exact unset and caps the body at 99,999 bytes, so the 100,000-byte file overruns by one and
    // the error names 99999. Stalled depends on the one-second value fetch passes in.
    const std::vector<Case> cases = {
        {"OneByteMore", "long/archive", size, size, "more data"},
        {"OneByteLess", "short/archive", size, size, "100000"},
        {"LargerThanAllowed", "archive", std::nullopt, size - 1, "more than 99999 bytes"},
        {"RedirectToHTTP", "redirect-http/archive", size, size, "insecure"},
        {"Missing", "nothing-here", size, size, "404"},
        {"Stalled", "stall", std::nullopt, size, "in time"},
        // Three bytes a second never look stalled; only the deadline ends them.
        {"Dripping", "drip/archive", size, size, "time limit of 2 seconds",
         std::chrono::seconds(2)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto outcome =
            fetch(testCase.path, testCase.exact, testCase.maximum, testCase.deadline);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_FALSE(outcome.cancelled);
        // tooLarge is expected only when the body went past a bound: over the maximum, or one byte
        // past the exact size. A short body, a stall, a refused route, a 404 or a deadline must be
        // reported without it.
        EXPECT_EQ(outcome.tooLarge, std::string(testCase.name) == "LargerThanAllowed" ||
                                        std::string(testCase.name) == "OneByteMore");
        EXPECT_TRUE(outcome.error->contains(QLatin1String(testCase.message)))
            << outcome.error->toStdString();
    }
}

TEST_F(TransferTest, OnlyHTTPSLeavesTheComputer) {
    // The last address is HTTPS with no host, so the scheme alone does not get it through. Every
    // case must name HTTPS in its error.
    for (const char* address : {"http://example.org/archive", "ftp://127.0.0.1/archive",
                                "file:///etc/passwd", "https://"}) {
        SCOPED_TRACE(address);
        Transfer transfer{QUrl(QString::fromLatin1(address)), size, std::nullopt,
                          std::chrono::seconds(1), std::nullopt};
        const auto outcome = UpdateKit::CurlTransfer::run(
            transfer, [](const char*, std::size_t) { return true; }, nullptr, cancelled);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_TRUE(outcome.error->contains(QLatin1String("HTTPS")));
    }
}

TEST_F(TransferTest, CancelEndsAStalledTransfer) {
    // The cancel comes after 200 ms. The transfer is given 600 seconds, so within the test's time
    // only the cancel can end it.
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelled.raise();
    });
    Transfer transfer{QUrl(QString::fromStdString(server.url("stall"))), size, std::nullopt,
                      std::chrono::seconds(600), std::nullopt};
    const auto outcome = UpdateKit::CurlTransfer::run(
        transfer, [](const char*, std::size_t) { return true; }, nullptr, cancelled);
    // Joined before the checks, so the thread has finished raising the flag by the time the
    // outcome is read.
    canceller.join();
    EXPECT_TRUE(outcome.cancelled);
    // A cancel is reported through the cancelled flag and carries no error text.
    EXPECT_FALSE(outcome.error.has_value());
}

} // namespace
