/*
 * Every entry point goes through collect. Under the mutex, collect appends any answer and lowers
 * the count of answers owed. The thread that brings the count to zero, with answers gathered,
 * sends them as one array outside the lock.
 */
#include "mcp-server/JSONRPCBatchAnswer.h"

#include <utility>

JSONRPCBatchAnswer::JSONRPCBatchAnswer(Sender send) : send_(std::move(send)) {}

void JSONRPCBatchAnswer::expect() {
    std::lock_guard lock(mutex_);
    ++open_;
}

void JSONRPCBatchAnswer::settle(std::optional<nlohmann::json> answer) {
    collect(std::move(answer), 1);
}

void JSONRPCBatchAnswer::add(nlohmann::json answer) {
    collect(std::move(answer), 0);
}

void JSONRPCBatchAnswer::close() {
    collect(std::nullopt, 1);
}

void JSONRPCBatchAnswer::collect(std::optional<nlohmann::json> answer, std::size_t settled) {
    nlohmann::json complete;
    {
        std::lock_guard lock(mutex_);
        if (answer) {
            answers_.push_back(std::move(*answer));
        }
        open_ -= settled;
        if (open_ > 0 || answers_.empty()) {
            return;
        }
        complete = nlohmann::json(std::move(answers_));
        answers_.clear();
    }
    send_(complete.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
