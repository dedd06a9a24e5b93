#pragma once

#include <chrono>
#include <memory>

namespace quellmark {

// Work handed to another thread that the caller waits for only so long: a desktop service that
// never answers must not hold up the window.
class BoundedTask {
public:
    virtual ~BoundedTask() = default;
    // On the worker thread.
    virtual void run() = 0;
    // From the waiting thread once the time is up, possibly while run() is still going; it should
    // make run() give up soon, but the caller does not wait for that.
    virtual void cancel() = 0;
};

// Runs the task and tells whether it ran to its end within the bound; only then may its results
// be read. A task that overruns is cancelled and left to finish on its own, and until it has, every
// further task is turned away at once: a service that hangs costs one bounded wait and one thread,
// not one of each per call.
bool runWithin(std::shared_ptr<BoundedTask> task, std::chrono::milliseconds bound);

} // namespace quellmark
