/*
 * Keeps a deque of waiting jobs, their byte total and a running flag under one mutex. One
 * condition variable announces every change to the worker thread and to waitUntilIdle(). add()
 * appends and starts the worker on first use; work() pops the front and runs it unlocked; remove()
 * and takeWaiting() take jobs back first.
 */
#include "mcp-server/MCPRequestQueue.h"

#include <algorithm>
#include <utility>

MCPRequestQueue::MCPRequestQueue(std::size_t capacityBytes) : capacityBytes_(capacityBytes) {}

MCPRequestQueue::~MCPRequestQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<MCPRequestQueue::Ticket> MCPRequestQueue::add(std::size_t bytes, Job job) {
    std::lock_guard lock(mutex_);
    // Only waiting bytes count, not the running job: with capacity 10 and 8 bytes waiting, a
    // 3-byte request is refused and a 2-byte one fits.
    if (waitingBytes_ + bytes > capacityBytes_) {
        return std::nullopt;
    }
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { work(); });
    }
    const Ticket ticket = nextTicket_++;
    waiting_.push_back({ticket, bytes, std::move(job)});
    waitingBytes_ += bytes;
    changed_.notify_all();
    return ticket;
}

bool MCPRequestQueue::remove(Ticket ticket) {
    std::lock_guard lock(mutex_);
    const auto entry = std::ranges::find(waiting_, ticket, &Entry::ticket);
    if (entry == waiting_.end()) {
        return false;
    }
    waitingBytes_ -= entry->bytes;
    waiting_.erase(entry);
    changed_.notify_all();
    return true;
}

std::vector<MCPRequestQueue::Job> MCPRequestQueue::takeWaiting() {
    std::vector<Job> jobs;
    std::lock_guard lock(mutex_);
    const auto due = waiting_.begin() + (running_ || waiting_.empty() ? 0 : 1);
    for (auto entry = due; entry != waiting_.end(); ++entry) {
        jobs.push_back(std::move(entry->job));
        waitingBytes_ -= entry->bytes;
    }
    waiting_.erase(due, waiting_.end());
    changed_.notify_all();
    return jobs;
}

void MCPRequestQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
}

void MCPRequestQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // stopping_ is tested before the deque, so jobs left at destruction are never called.
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) {
            return;
        }
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= entry.bytes;
        running_ = true;
        // Unlocking while the job runs lets add(), remove() and takeWaiting() proceed; running_
        // stays true so they see a job at work.
        lock.unlock();
        entry.job(false);
        // The job and its captures are destroyed before relocking, and before waitUntilIdle() can
        // return.
        entry.job = nullptr;
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}
