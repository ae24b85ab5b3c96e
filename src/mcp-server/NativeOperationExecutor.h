#pragma once

#include "mcp-server/OperationExecutor.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Runs the bundle's command-line helper `app`/Contents/Helpers/`cliName` once per operation, with
// the vector as its arguments, standard input on the null device and its output collected in a
// private temporary folder ("tessom-mcp-<UUID>" under $TMPDIR, else /tmp) that is removed before
// the call returns. A helper still running after 25 s, or whose call is cancelled, is sent SIGTERM
// (it withdraws its request then) and is reaped before the call answers and the next one starts.
// A call withdrawn or cancelled before it starts runs no helper and answers at once.
class NativeOperationExecutor : public OperationExecutor {
public:
    explicit NativeOperationExecutor(std::filesystem::path app, std::string cliName = "quorvel",
                                     std::optional<std::filesystem::path> connection = {});

    Result execute(const std::vector<std::string>& arguments,
                   const CallCancellation& call = CallCancellation::none()) override;

    const std::filesystem::path& app() const { return app_; }
    const std::string& cliName() const { return cliName_; }
    const std::optional<std::filesystem::path>& connection() const { return connection_; }

private:
    Result run(std::vector<std::string> arguments, const CallCancellation& call);

    std::filesystem::path app_;
    std::string cliName_;
    std::optional<std::filesystem::path> connection_;
    std::mutex operation_;
};
