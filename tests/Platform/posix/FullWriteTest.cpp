/*
 * Checks writeAll, which keeps calling a write function until the whole text is taken or an error
 * stops it. The tests drive it with scriptedWrite, which plays the steps queued in script, records
 * the accepted bytes in received and counts its calls. These globals are shared, so each test
 * resets the ones it checks before use. The last two tests use the default write on real
 * descriptors.
 */
#include "Platform/posix/FullWrite.h"

#include "Platform/posix/FileDescriptor.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// What the scripted write call does next: fail with an error number, or accept up to `accept`
// bytes (0 accepts nothing and reports no error).
struct Step {
    int error = 0;
    std::size_t accept = 0;
};

std::deque<Step> script;
std::string received;
int calls = 0;

// The descriptor is ignored and only the script decides the outcome. A step accepting more than is
// offered takes just the bytes offered.
ssize_t scriptedWrite(int, const void* bytes, std::size_t size) {
    ++calls;
    // Once the script runs out everything is accepted.
    const Step step = script.empty() ? Step{0, size} : script.front();
    if (!script.empty()) {
        script.pop_front();
    }
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    const std::size_t taken = std::min(step.accept, size);
    received.append(static_cast<const char*>(bytes), taken);
    return static_cast<ssize_t>(taken);
}

TEST(FullWriteTest, WritesEverythingOrReportsWhyNot) {
    const std::string text = "0123456789";
    // In "short writes continued", 3, 1 and 4 bytes are taken around an interruption. The
    // exhausted script then accepts the last 2, so all 10 arrive.
    const struct {
        const char* name;
        std::deque<Step> steps;
        std::error_code expected;
        std::string written;
    } cases[] = {
        {"at once", {}, {}, text},
        {"interrupted, then repeated", {{EINTR, 0}, {EINTR, 0}}, {}, text},
        {"short writes continued", {{0, 3}, {0, 1}, {EINTR, 0}, {0, 4}}, {}, text},
        {"nothing written is an error, not a loop",
         {{0, 4}, {0, 0}},
         std::make_error_code(std::errc::io_error),
         "0123"},
        {"an error ends it with that error",
         {{0, 2}, {ENOSPC, 0}},
         std::make_error_code(std::errc::no_space_on_device),
         "01"},
    };
    for (const auto& scenario : cases) {
        script = scenario.steps;
        received.clear();
        EXPECT_EQ(Posix::writeAll(7, text, scriptedWrite), scenario.expected) << scenario.name;
        EXPECT_EQ(received, scenario.written) << scenario.name;
    }
}

TEST(FullWriteTest, EmptyTextWritesNothing) {
    calls = 0;
    // An empty error code converts to false. No call at all shows that writeAll never asks to
    // write zero bytes.
    EXPECT_FALSE(Posix::writeAll(7, "", scriptedWrite));
    EXPECT_EQ(calls, 0);
}

TEST(FullWriteTest, AFullDeviceIsReported) {
    const Posix::FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.isOpen());
    EXPECT_EQ(Posix::writeAll(full.get(), "data"),
              std::make_error_code(std::errc::no_space_on_device));
}

TEST(FullWriteTest, AClosedDescriptorIsReported) {
    EXPECT_EQ(Posix::writeAll(-1, "data"), std::make_error_code(std::errc::bad_file_descriptor));
}

} // namespace
