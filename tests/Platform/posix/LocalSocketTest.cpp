/*
 * Tests the local-socket helpers end to end. A listener is bound at a file path or reached at an
 * abstract name, and a client connects with a timeout. The listener accepts without blocking, and
 * bytes that include a NUL cross the connection. The file-path cases also check the socket's mode,
 * that a stale socket file is replaced, and that a path too long or in a missing folder fails with
 * a specific error and creates nothing.
 */
#include "Platform/posix/LocalSocket.h"

#include "TemporaryFolder.h"

#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Posix;

namespace {

// Lists a folder's entry names so a test can check that only the socket, or nothing at all, was
// created there.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

// The socket is this user's alone from its first moment, and nothing else is left beside it.
TEST(LocalSocketTest, ListensForThisUserAloneAndCarriesBytes) {
    TemporaryFolder folder;
    const std::string path = folder.file("instance");
    std::error_code error;
    const FileDescriptor listener = LocalSocket::listenAt(path, error);
    ASSERT_TRUE(listener.isOpen()) << error.message();
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // Masking with 07777 keeps the set-id and sticky bits along with the permissions, so any bit
    // besides owner read, write and execute fails the check.
    EXPECT_EQ(status.st_mode & 07777, 0700U);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"instance"});

    // With no client pending, accept returns at once with a closed descriptor; if accept blocked,
    // the test would hang here.
    EXPECT_FALSE(LocalSocket::accept(listener.get()).isOpen()) << "nobody waits yet";
    const FileDescriptor client = LocalSocket::connectTo(path, std::chrono::seconds(2));
    ASSERT_TRUE(client.isOpen());
    const FileDescriptor server = LocalSocket::accept(listener.get());
    ASSERT_TRUE(server.isOpen());
    EXPECT_EQ(LocalSocket::peerUser(server.get()), ::geteuid());
    EXPECT_EQ(LocalSocket::peerUser(client.get()), ::geteuid());
    // The NUL in the middle shows the length comes from the view, not from a terminator; a false
    // result goes with all three bytes arriving below.
    EXPECT_FALSE(LocalSocket::sendAll(client.get(), std::string_view("a\0b", 3)));
    char received[4] = {};
    // The buffer is one byte larger than the payload, so a read of exactly 3 shows nothing more
    // was sent.
    EXPECT_EQ(::read(server.get(), received, sizeof received), 3);
    EXPECT_EQ(std::string_view(received, 3), std::string_view("a\0b", 3));
}

// A listener replaces a socket file left at the name by an ended process.
TEST(LocalSocketTest, ALeftOverSocketFileIsReplaced) {
    TemporaryFolder folder;
    const std::string path = folder.file("instance");
    std::error_code error;
    { const FileDescriptor ended = LocalSocket::listenAt(path, error); }
    ASSERT_TRUE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(LocalSocket::connectTo(path, std::chrono::seconds(2)).isOpen());
    const FileDescriptor listener = LocalSocket::listenAt(path, error);
    ASSERT_TRUE(listener.isOpen()) << error.message();
    EXPECT_TRUE(LocalSocket::connectTo(path, std::chrono::seconds(2)).isOpen());
}

TEST(LocalSocketTest, UnusablePathsAreErrorsThatLeaveNothingBehind) {
    TemporaryFolder folder;
    const struct {
        const char* name;
        std::string path;
        std::errc error;
    } cases[] = {
        {"TooLong", folder.file(std::string(120, 'n')), std::errc::filename_too_long},
        {"NoFolder", folder.file("missing/instance"), std::errc::no_such_file_or_directory},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::error_code error;
        EXPECT_FALSE(LocalSocket::listenAt(testCase.path, error).isOpen());
        EXPECT_EQ(error, std::make_error_code(testCase.error));
        EXPECT_TRUE(namesIn(folder.path()).empty());
        EXPECT_FALSE(LocalSocket::connectTo(testCase.path, std::chrono::seconds(1)).isOpen());
    }
}

// An abstract name (a leading NUL) is exactly its bytes: a listener bound at that name is reached,
// and one whose name merely starts so is not.
TEST(LocalSocketTest, ConnectsToAnAbstractName) {
    // The process id keeps test processes running at the same time from binding the same abstract
    // name.
    const std::string name = std::string(1, '\0') + "quorvel-test-" + std::to_string(::getpid());
    const FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminating NUL; none is needed, because the address starts zeroed and the bind
    // length below covers only the name's bytes.
    name.copy(address.sun_path, sizeof address.sun_path);
    // The exact length makes the abstract name exactly these bytes; passing sizeof address would
    // make the trailing zeros part of the name.
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())),
              0);
    ASSERT_EQ(::listen(listener.get(), 1), 0);

    EXPECT_TRUE(LocalSocket::connectTo(name, std::chrono::seconds(1)).isOpen());
    // One byte more or one byte less names a different abstract socket, so neither attempt finds a
    // listener.
    EXPECT_FALSE(LocalSocket::connectTo(name + "x", std::chrono::seconds(1)).isOpen());
    EXPECT_FALSE(
        LocalSocket::connectTo(name.substr(0, name.size() - 1), std::chrono::seconds(1)).isOpen());
}

} // namespace
