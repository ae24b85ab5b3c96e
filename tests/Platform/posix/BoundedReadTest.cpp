/*
 * Checks the two bounded readers of the POSIX layer. readAtMost reads a descriptor to its end but
 * gives up with file_too_large once more than the limit arrives. readRegularFile opens a path and
 * reads it the same way, but only when the path names a regular file. In the cases shown, each
 * failure returns no value and sets the error code, and each success leaves the error code empty.
 */
#include "Platform/posix/BoundedRead.h"

#include "Platform/posix/FileDescriptor.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(BoundedReadTest, ReadsUpToTheLimitAndRefusesMore) {
    TemporaryFolder folder;
    // Each limit is tried at its edge: content of exactly the limit is read whole and one byte
    // more is refused. With a limit of 4, "abcd" comes back but "abcde" gives file_too_large. The
    // 64 MiB limit checks that a limit far above the size still returns the content exactly.
    const struct {
        std::string content;
        std::size_t limit;
        std::optional<std::string> expected;
    } cases[] = {
        {"", 4, ""},
        {"abcd", 4, "abcd"},
        {"abcde", 4, std::nullopt},
        {std::string(200000, 'x'), 200000, std::string(200000, 'x')},
        {std::string(200001, 'x'), 200000, std::nullopt},
        {std::string(200000, 'y'), 64 * 1024 * 1024, std::string(200000, 'y')},
    };
    for (const auto& scenario : cases) {
        const std::string path = folder.file("file");
        // Truncating rewrites the one file for each scenario, so no earlier, longer content
        // lingers behind the new one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << scenario.content;
        const Posix::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        std::error_code error;
        const auto bytes = Posix::readAtMost(file.get(), scenario.limit, error);
        // The content size is streamed only to say which scenario failed, since the contents
        // themselves can be 200000 bytes.
        EXPECT_EQ(bytes, scenario.expected) << scenario.content.size();
        EXPECT_EQ(error, scenario.expected ? std::error_code()
                                           : std::make_error_code(std::errc::file_too_large));
    }
}

TEST(BoundedReadTest, AFailedReadGivesItsError) {
    std::error_code error;
    // A descriptor of -1 makes the read itself fail, and the error number it reports is what comes
    // back as the error code.
    EXPECT_EQ(Posix::readAtMost(-1, 10, error), std::nullopt);
    EXPECT_EQ(error, std::make_error_code(std::errc::bad_file_descriptor));
}

TEST(BoundedReadTest, ReadsOnlyARegularFileWithinTheLimit) {
    TemporaryFolder folder;
    std::ofstream(folder.file("small"), std::ios::binary) << "abcd";
    std::ofstream(folder.file("large"), std::ios::binary) << "abcde";
    // Opened without blocking, a FIFO with no writer is refused at once instead of hanging.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // A FIFO and the folder itself both exist but are not regular files, so both give
    // invalid_argument. A missing path gives the error from opening it.
    const struct {
        const char* name;
        std::optional<std::string> expected;
        std::errc why;
    } cases[] = {
        {"small", "abcd", std::errc()},
        {"large", std::nullopt, std::errc::file_too_large},
        {"fifo", std::nullopt, std::errc::invalid_argument},
        {".", std::nullopt, std::errc::invalid_argument},
        {"missing", std::nullopt, std::errc::no_such_file_or_directory},
    };
    for (const auto& scenario : cases) {
        std::error_code error;
        EXPECT_EQ(Posix::readRegularFile(folder.file(scenario.name), 4, error), scenario.expected)
            << scenario.name;
        EXPECT_EQ(error, scenario.expected ? std::error_code() : std::make_error_code(scenario.why))
            << scenario.name;
    }
}

} // namespace
