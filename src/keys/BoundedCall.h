// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace quellmark {

// Runs `work` on another thread and waits for it only so long: a desktop service that never
// answers must not hold up the window. True when the work ran to its end within the bound; only
// then may the caller read what it wrote. Otherwise `cancel` is called from this thread, while the
// work may still be running, to make it give up soon; the caller does not wait for that, so what
// the work writes must be owned by the work itself (a shared pointer it holds). Until a work that
// overran has ended, every further call is turned away at once: a service that hangs costs one
// bounded wait and one thread, not one of each per call.
bool runWithin(std::function<void()> work, std::function<void()> cancel,
               std::chrono::milliseconds bound);

// For a call that may ask the user something through the desktop (the keyring's own unlock
// prompt): as runWithin, with two differences. The bound holds only until `work` calls the
// function it is given, which it does right before the user is asked; from then on the wait lasts
// as long as the user takes. And this thread's event loop runs while it waits, so the window
// repaints and answers the desktop; user input is held back until the call ends, so no other
// handler starts in the middle of the one that waits. Without a QCoreApplication nothing runs and
// the answer is false.
bool runUntilUserAsked(std::function<void(const std::function<void()>& userAsked)> work,
                       std::function<void()> cancel, std::chrono::milliseconds bound);

} // namespace quellmark
