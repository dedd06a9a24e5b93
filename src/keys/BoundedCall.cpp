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

bool enterGate() {
    const std::lock_guard lock(gate().mutex);
    if (gate().busy)
        return false;
    gate().busy = true;
    return true;
}

void leaveGate() {
    const std::lock_guard lock(gate().mutex);
    gate().busy = false;
}

// Runs `work` on a thread of its own, then opens the gate and tells the handover. False, with the
// gate open again, when no thread could be had.
bool startWorker(const std::shared_ptr<Handover>& handover, std::function<void()> work) {
    try {
        std::thread([handover, work = std::move(work)] {
            work();
            // The gate opens before the waiter hears of the end, so a call made right after a
            // finished one is never turned away.
            leaveGate();
            const std::lock_guard lock(handover->mutex);
            handover->done = true;
            handover->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        leaveGate();
        return false;
    }
    return true;
}

} // namespace

bool runWithin(std::function<void()> work, std::function<void()> cancel,
               std::chrono::milliseconds bound) {
    if (!enterGate())
        return false;
    auto handover = std::make_shared<Handover>();
    if (!startWorker(handover, std::move(work)))
        return false;

    std::unique_lock lock(handover->mutex);
    if (handover->finished.wait_for(lock, bound, [&] { return handover->done; }))
        return true;
    lock.unlock();
    cancel();
    return false;
}

bool startDetached(std::function<void()> work, std::function<void()> ended) {
    if (!enterGate())
        return false;
    try {
        std::thread([work = std::move(work), ended = std::move(ended)] {
            work();
            leaveGate();
            ended();
        }).detach();
    } catch (const std::system_error&) {
        leaveGate();
        return false;
    }
    return true;
}

} // namespace quellmark
