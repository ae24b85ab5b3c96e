#include "mcp-server/ChildProcess.h"

#include "HelperPid.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>

namespace {

// However the owner of a child leaves, the child is ended and reaped by then: no process, not
// even a zombie, is left, also when the child ignores the polite request to end.
TEST(ChildProcessTest, LeavingTheOwnerEndsAndReapsTheChild) {
    const struct {
        const char* label;
        const char* script;
        bool leaveByException;
    } cases[] = {
        {"left normally", "echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; exec sleep 30", false},
        {"left by an exception", "echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; exec sleep 30", true},
        {"ignores SIGTERM",
         "trap '' TERM; echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; exec sleep 30", false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.label);
        TemporaryFolder folder;
        const std::string pidFile = folder.file("pid");
        std::string pid;
        try {
            const ChildProcess child("/bin/sh", {"-c", example.script, "sh", pidFile}, 2, 2);
            pid = helperPidWhenWritten(pidFile);
            if (example.leaveByException) {
                throw std::runtime_error("waiting failed");
            }
        } catch (const std::runtime_error&) {
        }
        ASSERT_FALSE(pid.empty());
        EXPECT_TRUE(processGone(pid));
    }
}

TEST(ChildProcessTest, WaitingGivesTheStatusOnceEnded) {
    ChildProcess child("/bin/sh", {"-c", "exit 3"}, 2, 2);
    const auto status = child.waitUntil(std::chrono::steady_clock::time_point::max());
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 3);
    EXPECT_EQ(child.waitUntil(std::chrono::steady_clock::now()), status) << "asked again";
}

} // namespace
