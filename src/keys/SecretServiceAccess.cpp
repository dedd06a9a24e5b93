// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/SecretServiceAccess.h"

#include "keys/SessionBus.h"

#include <mutex>

namespace quellmark {

Q_LOGGING_CATEGORY(keyringLog, "quellmark.keyring", QtWarningMsg)

namespace keyring {
namespace {

// libsecret's warnings are the keyring's own account of what went wrong; they go where the rest
// of the keyring's causes go, and are seen only when asked for.
void forwardMessage(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    qCDebug(keyringLog, "%s: %s", domain ? domain : "libsecret", message ? message : "");
}

void routeLibsecretLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler(
            "libsecret",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            forwardMessage, nullptr);
    });
}

} // namespace

const SecretSchema* schema() {
    static const SecretSchema* const instance =
        secret_schema_new("io.github.quellmark.BundleKey", SECRET_SCHEMA_NONE, kKeyIdAttribute,
                          SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return instance;
}

glib::HashTablePtr anyOfOurs() {
    return glib::HashTablePtr(secret_attributes_build(schema(), nullptr));
}

OpenedService openService(SecretServiceFlags flags, GCancellable* cancellable, GType type) {
    routeLibsecretLog();
    const SessionBus sessionBus = configuredSessionBus();
    // No session bus at all: no keyring can be reached from this session, and the key file is its
    // store. Nothing is asked, so that GLib starts no bus of its own for it.
    if (!sessionBus.configured)
        return {Reach::Absent, nullptr, "no session bus is set up"};
    GError* raw = nullptr;
    const glib::ObjectPtr<GDBusConnection> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &raw));
    glib::ErrorPtr error(raw);
    if (!bus) {
        // The session's bus is gone or never answered, and with it, for now, the keyring that may
        // hold the user's key. A wait cut short says nothing either way.
        return {g_cancellable_is_cancelled(cancellable) ? Reach::Failed : Reach::BusUnreachable,
                nullptr,
                "session bus " + sessionBus.where.toStdString() + ": " +
                    glib::describe(error.get())};
    }
    // g_bus_get() ends the program when the session bus goes away; losing the keyring must only
    // lose the keyring.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    raw = nullptr;
    glib::ObjectPtr<SecretService> service(
        secret_service_open_sync(type, nullptr, flags, cancellable, &raw));
    error.reset(raw);
    if (service)
        return {Reach::Open, std::move(service), {}};
    // Only a bus that says nobody provides the service means there is none; anything else may be a
    // keyring that is there and failing.
    const bool nobodyThere =
        error && (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
    return {nobodyThere ? Reach::Absent : Reach::Failed, nullptr,
            "opening the Secret Service: " + glib::describe(error.get())};
}

} // namespace keyring
} // namespace quellmark
