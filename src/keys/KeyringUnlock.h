// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quellmark {

// How one unlock ended, and why it did not unlock, in the service's or the system's own words.
struct UnlockResult {
    UnlockOutcome outcome = UnlockOutcome::StayedLocked;
    std::string cause;
};

// Asks the Secret Service to unlock its locked keyrings and our locked items, so that the
// desktop's prompter (gcr in GNOME, KWallet in KDE...) asks the user for the keyring's password,
// and returns at once. The keyring password never passes through this program.
//
// The unlock runs on a worker thread of its own, in the GLib main context that the unlock workers
// run one after the other, and every libsecret call of it runs there. It ends when libsecret's
// call does, which it also does once the service that shows the prompt has left the bus, or when
// it is given up before its prompt was shown: a service that has shown no prompt within `bound`
// is given up on, and then shows none; once the prompt is up it is waited for as long as the user
// takes. The worker ends once libsecret has let go of everything it made for the unlock, so that
// an unlock leaves nothing behind in the process.
//
// The prompt, once shown, is the user's. Withdrawing a request (destroying it: the window's
// Cancel, the program's end) withdraws it on our side only: before the prompt is up, libsecret's
// call is cancelled, and no prompt is shown after; once it is up, the unlock goes on, and nothing
// is sent to the prompt, since a keyring daemon that is told to dismiss a prompt it is showing
// may fail (gnome-keyring aborts, and takes the session's Secret Service with it). A later
// request while that prompt is still up joins the open unlock and hears how it ends, rather than
// starting a second one; one that comes as the unlock ends starts an unlock of its own, and hears
// how that one ends.
//
// `done` is called from the main thread's event loop, never from inside this call, and never
// after its request has been destroyed. Empty when no unlock could be started. Call from the
// main thread only.
std::unique_ptr<UnlockRequest> requestKeyringUnlock(std::function<void(UnlockResult)> done,
                                                    std::chrono::milliseconds bound);

// Whether an unlock's prompt is up and not yet answered. While it is, the keyring is certainly
// still locked, and asking it again would only be turned away. Main thread only.
bool keyringPromptOpen();

// Where the tests place a request or the bound exactly where a request and the unlock's worker
// meet. Each runs where its name says; the program sets none.
struct UnlockSeams {
    // On the main thread, when a new request has seen an unlock's prompt up, before it joins.
    std::function<void()> beforeJoin;
    // On the worker, when libsecret asks for the prompt, before it is decided whether to show it.
    std::function<void()> beforePrompt;
};
void setUnlockSeams(UnlockSeams seams);

} // namespace quellmark
