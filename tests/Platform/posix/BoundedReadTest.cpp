#include "Platform/posix/BoundedRead.h"

#include "Platform/posix/FileDescriptor.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(BoundedReadTest, ReadsUpToTheLimitAndRefusesMore) {
    TemporaryFolder folder;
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
        std::ofstream(path, std::ios::binary | std::ios::trunc) << scenario.content;
        const Posix::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        std::error_code error;
        const auto bytes = Posix::readAtMost(file.get(), scenario.limit, error);
        EXPECT_EQ(bytes, scenario.expected) << scenario.content.size();
        EXPECT_EQ(error, scenario.expected ? std::error_code()
                                           : std::make_error_code(std::errc::file_too_large));
    }
}

TEST(BoundedReadTest, AFailedReadGivesItsError) {
    std::error_code error;
    EXPECT_EQ(Posix::readAtMost(-1, 10, error), std::nullopt);
    EXPECT_EQ(error, std::make_error_code(std::errc::bad_file_descriptor));
}

} // namespace
