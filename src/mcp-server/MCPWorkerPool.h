#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs requests concurrently on at most `maxThreads` threads, started only when needed. `submit`
// waits while that many jobs are under way, so a flooding client is slowed down by its own pipe
// instead of growing an unbounded queue.
class MCPWorkerPool {
public:
    explicit MCPWorkerPool(std::size_t maxThreads);
    ~MCPWorkerPool();
    MCPWorkerPool(const MCPWorkerPool&) = delete;
    MCPWorkerPool& operator=(const MCPWorkerPool&) = delete;

    void submit(std::function<void()> job);
    // Returns once every submitted job has finished.
    void waitUntilIdle();

private:
    void work();

    std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    // Threads not running a job, counting those still starting.
    std::size_t idleThreads_ = 0;
    std::size_t unfinishedJobs_ = 0;
    bool stopping_ = false;
};
