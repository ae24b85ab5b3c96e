#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The requests waiting for their turn, carried out one at a time in the order they were added,
// on one thread of its own (started with the first request). Adding never blocks, so the reading
// thread stays free for pings and cancellations; the waiting requests are bounded by memory
// instead: past `capacityBytes` of them, add() refuses.
class MCPRequestQueue {
public:
    // What a request does when its turn comes (`withdrawn` false, on the queue's thread), or
    // when it is taken back before that (`withdrawn` true, on the thread that took it back).
    using Job = std::function<void(bool withdrawn)>;
    using Ticket = std::uint64_t;

    explicit MCPRequestQueue(std::size_t capacityBytes);
    // Jobs still waiting are dropped without being called.
    ~MCPRequestQueue();
    MCPRequestQueue(const MCPRequestQueue&) = delete;
    MCPRequestQueue& operator=(const MCPRequestQueue&) = delete;

    // Queues the job of a request of `bytes`; no value when the waiting requests would then
    // hold more than the capacity.
    std::optional<Ticket> add(std::size_t bytes, Job job);
    // Drops a job that has not started; false when it has (or is unknown).
    bool remove(Ticket ticket);
    // Takes back, in order, every job whose turn has not come: all but the one running or, when
    // none runs, all but the first, whose turn has come even if the queue's thread has not picked
    // it up yet. So what is taken back follows from the order of events, not from the threads.
    std::vector<Job> takeWaiting();
    // Returns once no job waits or runs.
    void waitUntilIdle();

private:
    struct Entry {
        Ticket ticket;
        std::size_t bytes;
        Job job;
    };
    void work();

    const std::size_t capacityBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> waiting_;
    std::size_t waitingBytes_ = 0;
    Ticket nextTicket_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
