#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The answers to one JSON-RPC batch, gathered from whichever threads answer its requests and
// sent as one array once the batch has been read and the last answer owed is in. Nothing is sent
// when there is no answer at all (notifications only, or every request cancelled): an empty
// array is no answer.
class JSONRPCBatchAnswer {
public:
    using Sender = std::function<void(const std::string& message)>;

    explicit JSONRPCBatchAnswer(Sender send);

    // A request of the batch was taken up: its answer, or its cancellation, is owed.
    void expect();
    // What became of a request that was expected: its answer, or none when it was cancelled.
    void settle(std::optional<nlohmann::json> answer);
    // An answer given at once, to a message of the batch that was not taken up.
    void add(nlohmann::json answer);
    // Every message of the batch has been read.
    void close();

private:
    void collect(std::optional<nlohmann::json> answer, std::size_t settled);

    Sender send_;
    std::mutex mutex_;
    std::vector<nlohmann::json> answers_;
    // Answers still owed, and one for the reading of the batch until close().
    std::size_t open_ = 1;
};
