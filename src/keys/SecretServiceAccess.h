// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the key store and the unlock share: the schema of our items, reaching the Secret Service,
// and the log that says why the keyring failed.

#include "keys/GLibHandles.h"

#include <string>

// After GLib's headers, which name struct members after Qt's keywords.
#include <QLoggingCategory>

namespace quellmark {

// "quellmark.keyring": why the keyring failed, in the service's or the system's own words, and
// libsecret's own warnings. Off by default (the user's messages say what to do); turned on with
// QT_LOGGING_RULES="quellmark.keyring.debug=true".
Q_DECLARE_LOGGING_CATEGORY(keyringLog)

namespace keyring {

inline constexpr char kServiceName[] = "org.freedesktop.secrets";

// Schema "io.github.quellmark.BundleKey", attribute key-id.
const SecretSchema* schema();
inline constexpr char kKeyIdAttribute[] = "key-id";
// Attributes that match every item of ours.
glib::HashTablePtr anyOfOurs();

enum class Reach {
    Open,
    // No session bus is set up (SessionBus.h), or its bus says that nobody provides the Secret
    // Service: this session has no keyring.
    Absent,
    // The session bus that is set up cannot be reached: the keyring behind it may be there.
    BusUnreachable,
    // Anything else: a keyring that may be there and failing, or a wait cut short.
    Failed,
};

struct OpenedService {
    Reach reach = Reach::Failed;
    glib::ObjectPtr<SecretService> service;
    // Why it is not open.
    std::string cause;
};

// A service of this call's own, not libsecret's shared one: the shared one would stay bound to the
// main context of the worker thread that made it, which nothing runs once that thread is gone.
OpenedService openService(SecretServiceFlags flags, GCancellable* cancellable,
                          GType type = SECRET_TYPE_SERVICE);

} // namespace keyring
} // namespace quellmark
