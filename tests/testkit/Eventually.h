#pragma once

#include <chrono>
#include <unistd.h>

// Polls `done` until it holds or the deadline passes. The deadline only bounds a failure: a test
// asserts the result, so an event that never comes fails the test instead of hanging it.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ::usleep(20'000);
    }
    return true;
}
