/*
 * Runs submitted jobs on worker threads that start only when needed and are then reused. All
 * threads share one mutex-guarded queue and one condition variable, which is signalled on every
 * change. submit blocks at the job limit, and work loops taking jobs. The destructor lets the
 * threads drain the queue before it joins them.
 */
#include "mcp-server/MCPWorkerPool.h"

#include <algorithm>
#include <utility>

MCPWorkerPool::MCPWorkerPool(std::size_t maxThreads)
    : maxThreads_(std::max<std::size_t>(maxThreads, 1)) {}

MCPWorkerPool::~MCPWorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void MCPWorkerPool::submit(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    // The limit counts queued and running jobs alike, so the queue never holds more than
    // maxThreads_ jobs.
    changed_.wait(lock, [this] { return unfinishedJobs_ < maxThreads_; });
    ++unfinishedJobs_;
    queue_.push_back(std::move(job));
    // A thread starts only when queued jobs outnumber idle threads. With maxThreads 2, the first
    // two submits each start a thread, and a third waits until a job ends.
    if (idleThreads_ < queue_.size()) {
        ++idleThreads_;
        threads_.emplace_back([this] { work(); });
    }
    changed_.notify_all();
}

void MCPWorkerPool::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return unfinishedJobs_ == 0; });
}

void MCPWorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleThreads_;
        // A stopping pool still runs what is queued; a thread leaves only once the queue is empty.
        if (queue_.empty()) {
            return;
        }
        auto job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        --unfinishedJobs_;
        ++idleThreads_;
        changed_.notify_all();
    }
}
