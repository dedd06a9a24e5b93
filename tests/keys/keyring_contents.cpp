// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyring_contents.h"

#include "keys/BundleKey.h"

#include <csignal>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/types.h>

namespace quellmark::testing {
namespace {

const SecretSchema* bundleKeySchema() {
    static const SecretSchema* const schema =
        secret_schema_new("io.github.quellmark.BundleKey", SECRET_SCHEMA_NONE, "key-id",
                          SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

SecretService* service() {
    GError* error = nullptr;
    SecretService* service =
        secret_service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                                SECRET_SERVICE_LOAD_COLLECTIONS),
                                nullptr, &error);
    if (error)
        g_error_free(error);
    return service;
}

// Our items, locked ones too, with the secrets of the unlocked ones.
GList* items(SecretService* service) {
    GHashTable* any = secret_attributes_build(bundleKeySchema(), nullptr);
    GError* error = nullptr;
    GList* found = secret_service_search_sync(
        service, bundleKeySchema(), any,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error);
    g_hash_table_unref(any);
    if (error)
        g_error_free(error);
    return found;
}

std::string hex(const unsigned char* bytes, std::size_t size) {
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string stateOf(SecretItem* item, const std::string& idAttribute) {
    if (secret_item_get_locked(item))
        return "locked";
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        return "holds-no-key";
    gsize length = 0;
    const gchar* text = secret_value_get(value, &length);
    unsigned char bytes[kBundleKeyBytes];
    std::size_t decoded = 0;
    const bool isHexKey =
        text && length == kBundleKeyBytes * 2 &&
        sodium_hex2bin(bytes, sizeof bytes, text, length, nullptr, &decoded, nullptr) == 0 &&
        decoded == kBundleKeyBytes;
    secret_value_unref(value);
    if (!isHexKey)
        return "holds-no-key";
    const std::optional<BundleKey> key = BundleKey::fromBytes(bytes, decoded);
    sodium_memzero(bytes, sizeof bytes);
    return key && hex(key->id().data(), key->id().size()) == idAttribute ? "holds-its-key"
                                                                         : "holds-no-key";
}

} // namespace

std::vector<std::string> keyringItems() {
    SecretService* keyring = service();
    if (!keyring)
        return {"unreachable"};
    std::vector<std::string> lines;
    GList* found = items(keyring);
    for (GList* node = found; node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        GHashTable* attributes = secret_item_get_attributes(item);
        const auto* id = static_cast<const gchar*>(g_hash_table_lookup(attributes, "key-id"));
        const std::string idText = id ? id : "(none)";
        g_hash_table_unref(attributes);
        gchar* label = secret_item_get_label(item);
        lines.push_back(idText + ' ' + stateOf(item, idText) + ' ' + (label ? label : ""));
        g_free(label);
    }
    g_list_free_full(found, g_object_unref);
    g_object_unref(keyring);
    return lines;
}

bool removeKeyringItems() {
    SecretService* keyring = service();
    if (!keyring)
        return false;
    bool removed = true;
    GList* found = items(keyring);
    for (GList* node = found; node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            continue;
        GError* error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error)) {
            removed = false;
            g_error_free(error);
        }
    }
    g_list_free_full(found, g_object_unref);
    g_object_unref(keyring);
    return removed;
}

bool lockKeyring() {
    SecretService* keyring = service();
    if (!keyring)
        return false;
    GList* collections = secret_service_get_collections(keyring);
    GList* locked = nullptr;
    GError* error = nullptr;
    const int count = secret_service_lock_sync(keyring, collections, nullptr, &locked, &error);
    if (error)
        g_error_free(error);
    g_list_free_full(locked, g_object_unref);
    g_list_free_full(collections, g_object_unref);
    g_object_unref(keyring);
    return count > 0;
}

bool answerPrompt(const char* password) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "io.github.quellmark.TestPrompter", "/io/github/quellmark/TestPrompter",
        "io.github.quellmark.TestPrompter", password ? "Enter" : "Cancel",
        password ? g_variant_new("(s)", password) : nullptr, G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    gboolean answered = FALSE;
    g_variant_get(reply, "(b)", &answered);
    g_variant_unref(reply);
    return answered;
}

bool promptOpen() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "io.github.quellmark.TestPrompter", "/io/github/quellmark/TestPrompter",
        "io.github.quellmark.TestPrompter", "IsOpen", nullptr, G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    gboolean open = FALSE;
    g_variant_get(reply, "(b)", &open);
    g_variant_unref(reply);
    return open;
}

bool endSecretService() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid > 1 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace quellmark::testing
