// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/BoundedCall.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace quellmark {
namespace {

// Whether a work is still running, perhaps one given up on long ago. Never destroyed: a worker
// that outlives its caller may still be running while the program exits.
struct WorkerGate {
    std::mutex mutex;
    bool busy = false;
};

WorkerGate& gate() {
    static WorkerGate& instance = *new WorkerGate;
    return instance;
}

// What the waiting thread and the worker share; it lives as long as either of them needs it.
struct Handover {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

} // namespace

bool runWithin(std::function<void()> work, std::function<void()> cancel,
               std::chrono::milliseconds bound) {
    {
        const std::lock_guard lock(gate().mutex);
        if (gate().busy)
            return false;
        gate().busy = true;
    }
    auto handover = std::make_shared<Handover>();
    try {
        std::thread([handover, work = std::move(work)] {
            work();
            // The gate opens before the waiter hears of the end, so a call made right after a
            // finished one is never turned away.
            {
                const std::lock_guard lock(gate().mutex);
                gate().busy = false;
            }
            const std::lock_guard lock(handover->mutex);
            handover->done = true;
            handover->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard lock(gate().mutex);
        gate().busy = false;
        return false;
    }

    std::unique_lock lock(handover->mutex);
    if (handover->finished.wait_for(lock, bound, [&] { return handover->done; }))
        return true;
    lock.unlock();
    cancel();
    return false;
}

} // namespace quellmark
