#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <filesystem>
#include <string>
#include <string_view>

// The private folder of one operation: "tessom-mcp-<UUID>" (mode 0700) in the temporary
// directory, removed with everything in it when the object goes. Failures throw
// std::system_error.
class OperationFolder {
public:
    OperationFolder();
    ~OperationFolder();
    OperationFolder(const OperationFolder&) = delete;
    OperationFolder& operator=(const OperationFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // An empty file of mode 0600, opened for writing.
    Posix::FileDescriptor createFile(const std::string& name) const;
    // Writes `contents` to a file of mode 0600 through a sibling and a rename, so the file is
    // never seen half-written; returns its path.
    std::filesystem::path writeFile(const std::string& name, std::string_view contents) const;

    // $TMPDIR when set, else /tmp.
    static std::filesystem::path temporaryDirectory();

private:
    std::filesystem::path path_;
};
