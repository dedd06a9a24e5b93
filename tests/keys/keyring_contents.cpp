// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyring_contents.h"

#include "keys/BundleKey.h"
#include "keys/GLibHandles.h"

#include <csignal>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/types.h>

namespace quellmark::testing {
namespace {

using namespace quellmark::glib;

// Inspects and disturbs the test keyring from outside the program's own key store. Listing,
// deleting and locking go through libsecret, each call opening its own service proxy, so nothing
// but the schema is kept between calls. Answering prompts and finding the service's process go
// over the session bus through callBus. Failures are not passed on as errors: they come back as
// null handles, which the public functions turn into false, 0 or "unreachable".
const SecretSchema* bundleKeySchema() {
    static const SecretSchema* const schema =
        secret_schema_new("io.github.quellmark.BundleKey", SECRET_SCHEMA_NONE, "key-id",
                          SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

// Gives null when the service cannot be reached. The session is opened for the transfer of
// secrets, and the collections are loaded now because lockKeyring takes its list from this proxy.
ObjectPtr<SecretService> service() {
    GError* raw = nullptr;
    ObjectPtr<SecretService> opened(
        secret_service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                                SECRET_SERVICE_LOAD_COLLECTIONS),
                                nullptr, &raw));
    const ErrorPtr error(raw);
    return opened;
}

// Our items, locked ones too, with the secrets of the unlocked ones.
ObjectList items(SecretService* service) {
    // With no attribute named, the table is empty and the search matches every key-id.
    // SECRET_SEARCH_ALL is needed as well, since a search otherwise stops at one match, and no
    // unlock flag is given, so locked items stay locked.
    const HashTablePtr any(secret_attributes_build(bundleKeySchema(), nullptr));
    GError* raw = nullptr;
    ObjectList found(secret_service_search_sync(
        service, bundleKeySchema(), any.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &raw));
    const ErrorPtr error(raw);
    return found;
}

// sodium_bin2hex also writes a closing null, hence the extra character that is dropped again: the
// two bytes 0a ff need a buffer of five and give "0aff".
std::string hex(const unsigned char* bytes, std::size_t size) {
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string stateOf(SecretItem* item, const std::string& idAttribute) {
    // Asked first, because a locked item has no loaded secret and would otherwise be reported as
    // "holds-no-key".
    if (secret_item_get_locked(item))
        return "locked";
    const ValuePtr value(secret_item_get_secret(item));
    if (!value)
        return "holds-no-key";
    gsize length = 0;
    const gchar* text = secret_value_get(value.get(), &length);
    unsigned char bytes[kBundleKeyBytes];
    std::size_t decoded = 0;
    // The length is compared before decoding, so the text can neither overrun the buffer nor fill
    // it only partly. With no characters to ignore and no end pointer, sodium_hex2bin fails on any
    // character that is not a hex digit.
    const bool isHexKey =
        text && length == kBundleKeyBytes * 2 &&
        sodium_hex2bin(bytes, sizeof bytes, text, length, nullptr, &decoded, nullptr) == 0 &&
        decoded == kBundleKeyBytes;
    if (!isHexKey)
        return "holds-no-key";
    const std::optional<BundleKey> key = BundleKey::fromBytes(bytes, decoded);
    sodium_memzero(bytes, sizeof bytes);
    // The id is worked out from the key itself and compared as lower-case hex, so a valid key
    // stored under another key's id counts as "holds-no-key".
    return key && hex(key->id().data(), key->id().size()) == idAttribute ? "holds-its-key"
                                                                         : "holds-no-key";
}

// A call to the session bus that answers with one value of this type; empty when it failed.
VariantPtr callBus(const char* name, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType) {
    const ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        // The call below would have consumed a floating parameter; without a bus it is sunk and
        // released here instead.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    // Waits ten seconds at most. A reply of another type than replyType is an error and gives
    // null, so callers can unpack what they get with the same format.
    return VariantPtr(g_dbus_connection_call_sync(bus.get(), name, path, interface, method,
                                                  parameters, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr));
}

VariantPtr callPrompter(const char* method, GVariant* parameters) {
    return callBus("io.github.quellmark.TestPrompter", "/io/github/quellmark/TestPrompter",
                   "io.github.quellmark.TestPrompter", method, parameters, "(b)");
}

} // namespace

std::vector<std::string> keyringItems() {
    const ObjectPtr<SecretService> keyring = service();
    if (!keyring)
        return {"unreachable"};
    std::vector<std::string> lines;
    const ObjectList found = items(keyring.get());
    for (GList* node = found.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        const HashTablePtr attributes(secret_item_get_attributes(item));
        const auto* id = static_cast<const gchar*>(g_hash_table_lookup(attributes.get(), "key-id"));
        // An item without the attribute is still listed; "(none)" can never equal a hex id, so it
        // cannot be reported as holding its key.
        const std::string idText = id ? id : "(none)";
        gchar* label = secret_item_get_label(item);
        lines.push_back(idText + ' ' + stateOf(item, idText) + ' ' + (label ? label : ""));
        g_free(label);
    }
    return lines;
}

bool removeKeyringItems() {
    const ObjectPtr<SecretService> keyring = service();
    if (!keyring)
        return false;
    bool removed = true;
    const ObjectList found = items(keyring.get());
    for (GList* node = found.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        // Locked items are passed over without counting as a failure, so the result is true even
        // when every item found was locked.
        if (secret_item_get_locked(item))
            continue;
        GError* raw = nullptr;
        // One failed deletion makes the result false, but the loop still tries the remaining
        // items.
        if (!secret_item_delete_sync(item, nullptr, &raw))
            removed = false;
        const ErrorPtr error(raw);
    }
    return removed;
}

bool lockKeyring() {
    const ObjectPtr<SecretService> keyring = service();
    if (!keyring)
        return false;
    const ObjectList collections(secret_service_get_collections(keyring.get()));
    GList* locked = nullptr;
    GError* raw = nullptr;
    const int count =
        secret_service_lock_sync(keyring.get(), collections.get(), nullptr, &locked, &raw);
    const ErrorPtr error(raw);
    const ObjectList lockedList(locked);
    // False also when there was no collection to lock.
    return count > 0;
}

bool answerPrompt(const char* password) {
    // Only a null password cancels; an empty one is still sent through "Enter".
    const VariantPtr reply = callPrompter(password ? "Enter" : "Cancel",
                                          password ? g_variant_new("(s)", password) : nullptr);
    // A gboolean is as wide as an int, and g_variant_get writes all of it, so a bool must not be
    // passed here.
    gboolean answered = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &answered);
    return answered;
}

bool promptOpen() {
    const VariantPtr reply = callPrompter("IsOpen", nullptr);
    gboolean open = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &open);
    return open;
}

unsigned secretServiceOwner() {
    // The bus itself answers this call. When nobody owns the name it replies with an error, which
    // leaves pid at 0.
    const VariantPtr reply = callBus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                     g_variant_new("(s)", "org.freedesktop.secrets"), "(u)");
    guint32 pid = 0;
    if (reply)
        g_variant_get(reply.get(), "(u)", &pid);
    return pid;
}

bool endSecretService() {
    const unsigned pid = secretServiceOwner();
    // The test on pid comes first because kill with 0 would signal the caller's own process group,
    // and 1 is the init process.
    return pid > 1 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace quellmark::testing
