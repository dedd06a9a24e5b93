// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What the private test keyring holds, read with libsecret directly rather than through the
// program's own store, so the tests do not take the store's word for what it did.
namespace quellmark::testing {

// One line per item of the bundle-key schema: "<key-id attribute> <state> <label>", where state is
// "locked", "holds-its-key" (the secret is a key whose id is the attribute) or "holds-no-key".
// Empty when there are none; {"unreachable"} when there is no Secret Service to ask.
std::vector<std::string> keyringItems();

// Deletes every unlocked item of the schema; false when the keyring could not be asked.
bool removeKeyringItems();

// Locks every collection, as a user's "Lock" in the keyring manager does.
bool lockKeyring();
// Answers the prompt that scripted_prompter shows now, with this password, or cancels it when there
// is none; false when no prompt was open.
bool answerPrompt(const char* password);
// Whether scripted_prompter shows a prompt now.
bool promptOpen();
// Ends the Secret Service's process, as a crash or a stopped keyring daemon does; false when no
// process owns the service's name.
bool endSecretService();
// The process that owns the Secret Service's name now; 0 when none does.
unsigned secretServiceOwner();

} // namespace quellmark::testing
