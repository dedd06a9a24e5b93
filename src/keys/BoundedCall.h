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
// prompt), whose answer the window must not sit waiting for: starts `work` on a thread of its own
// and returns at once. `ended` runs on that thread after the work, once further calls are let
// through again, so that whoever it tells may call at once. False, with neither run, when a call
// given up on earlier is still running (as with runWithin) or no thread could be had. Bounding the
// wait and cancelling are the caller's part; the work must end soon once cancelled.
bool startDetached(std::function<void()> work, std::function<void()> ended);

} // namespace quellmark
