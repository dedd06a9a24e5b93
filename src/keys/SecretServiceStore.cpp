// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/SecretServiceStore.h"

#include "keys/BoundedCall.h"
#include "keys/GLibHandles.h"
#include "keys/KeyringUnlock.h"
#include "keys/SecretServiceAccess.h"

#include <functional>
#include <libsecret/secret.h>
#include <memory>
#include <sodium.h>
#include <string>

namespace quellmark {
namespace {

using glib::ErrorPtr;
using glib::ObjectList;
using glib::ObjectPtr;
using glib::ValuePtr;
using keyring::anyOfOurs;
using keyring::kKeyIdAttribute;
using keyring::OpenedService;
using keyring::openService;
using keyring::Reach;
using keyring::schema;
using Attributes = glib::HashTablePtr;

constexpr char kItemLabel[] = "Quellmark bundle key";
constexpr std::size_t kKeyHexChars = kBundleKeyBytes * 2;

std::string hexOf(const KeyId& id) {
    char text[kKeyIdBytes * 2 + 1];
    sodium_bin2hex(text, sizeof text, id.data(), id.size());
    return text;
}

std::string keyIdAttributeOf(SecretItem* item) {
    const Attributes attributes(secret_item_get_attributes(item));
    if (!attributes)
        return {};
    const auto* value =
        static_cast<const gchar*>(g_hash_table_lookup(attributes.get(), kKeyIdAttribute));
    return value ? value : std::string();
}

// The key an unlocked item holds, if its secret is a key and its attribute names that very key.
std::optional<BundleKey> keyOf(SecretItem* item) {
    const ValuePtr value(secret_item_get_secret(item));
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* hex = secret_value_get(value.get(), &length);
    if (!hex || length != kKeyHexChars)
        return std::nullopt;
    SecretBytes bytes(kBundleKeyBytes);
    if (!bytes.isValid())
        return std::nullopt;
    std::size_t decoded = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(bytes.data(), bytes.size(), hex, length, nullptr, &decoded, &end) != 0 ||
        decoded != kBundleKeyBytes || end != hex + length)
        return std::nullopt;
    std::optional<BundleKey> key = BundleKey::fromBytes(bytes.data(), decoded);
    if (!key || keyIdAttributeOf(item) != hexOf(key->id()))
        return std::nullopt;
    return key;
}

std::optional<BundleKey> copyOf(const BundleKey& key) {
    return BundleKey::fromBytes(key.bytes(), kBundleKeyBytes);
}

struct ItemSearch {
    bool answered = false;
    std::optional<BundleKey> oldest;
    // Items of ours that are locked.
    bool locked = false;
    // Items of ours, unlocked, that hold no usable key.
    bool unreadable = false;
    // Why it was not answered.
    std::string cause;
};

// Our items that match the attributes, locked ones too; secrets are loaded for the unlocked ones
// only, and nothing is unlocked.
ItemSearch searchItems(SecretService* service, GHashTable* attributes, GCancellable* cancellable) {
    GError* raw = nullptr;
    const ObjectList items(secret_service_search_sync(
        service, schema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), cancellable,
        &raw));
    const ErrorPtr error(raw);
    ItemSearch search;
    if (error) {
        search.cause = "searching for our items: " + glib::describe(error.get());
        return search;
    }
    search.answered = true;
    guint64 oldestCreated = 0;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            search.locked = true;
            continue;
        }
        std::optional<BundleKey> key = keyOf(item);
        if (!key) {
            search.unreadable = true;
            continue;
        }
        // The oldest key, and among keys of the same second the lowest id: every call picks the
        // same one.
        const guint64 created = secret_item_get_created(item);
        if (!search.oldest || created < oldestCreated ||
            (created == oldestCreated && key->id() < search.oldest->id())) {
            oldestCreated = created;
            search.oldest = std::move(key);
        }
    }
    return search;
}

Attributes attributesFor(const KeyId& id) {
    return Attributes(
        secret_attributes_build(schema(), kKeyIdAttribute, hexOf(id).c_str(), nullptr));
}

// Whether any collection is locked, or the service's collections could not be listed.
bool anyCollectionLocked(SecretService* service) {
    const ObjectList collections(secret_service_get_collections(service));
    for (GList* node = collections.get(); node; node = node->next) {
        if (secret_collection_get_locked(static_cast<SecretCollection*>(node->data)))
            return true;
    }
    return false;
}

// One conversation with the keyring on a worker thread, within kKeyringCallBound; empty when it did
// not end in time. The cancellable stops its D-Bus calls once the caller stops waiting.
template <typename Result>
std::optional<Result> converse(std::function<Result(GCancellable*)> conversation) {
    struct Shared {
        ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
        std::optional<Result> result;
    };
    const auto shared = std::make_shared<Shared>();
    const bool ended = runWithin(
        [shared, conversation = std::move(conversation)] {
            shared->result.emplace(conversation(shared->cancellable.get()));
        },
        [shared] { g_cancellable_cancel(shared->cancellable.get()); }, kKeyringCallBound);
    if (!ended)
        return std::nullopt;
    return std::move(shared->result);
}

constexpr SecretServiceFlags kReadFlags =
    static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS);

KeyringLookup findIn(const KeyId& id, GCancellable* cancellable) {
    const OpenedService opened = openService(kReadFlags, cancellable);
    if (opened.reach == Reach::Absent)
        return {unexpected(KeyFailure::KeyringUnreachable), false, opened.cause};
    if (opened.reach == Reach::BusUnreachable)
        return {unexpected(KeyFailure::SessionBusUnreachable), false, opened.cause};
    if (opened.reach != Reach::Open)
        return {unexpected(KeyFailure::KeyringLocked), false, opened.cause};
    const Attributes attributes = attributesFor(id);
    ItemSearch search = searchItems(opened.service.get(), attributes.get(), cancellable);
    if (!search.answered)
        return {unexpected(KeyFailure::KeyringLocked), false, search.cause};
    if (search.oldest && search.oldest->id() == id)
        return {std::move(*search.oldest), false, {}};
    // GNOME Keyring lists no items of a locked keyring at all.
    if (search.locked || anyCollectionLocked(opened.service.get()))
        return {unexpected(KeyFailure::KeyringLocked), true, "the keyring or our item is locked"};
    if (search.unreadable)
        return {unexpected(KeyFailure::KeyringLocked), false,
                "an item of ours holds no key that can be read"};
    return {unexpected(KeyFailure::NotHeld), false, {}};
}

KeyringSurvey surveyIn(GCancellable* cancellable) {
    const OpenedService opened = openService(kReadFlags, cancellable);
    if (opened.reach == Reach::Absent)
        return {KeyringState::NoKeyring, std::nullopt, opened.cause};
    if (opened.reach == Reach::BusUnreachable)
        return {KeyringState::BusUnreachable, std::nullopt, opened.cause};
    if (opened.reach != Reach::Open)
        return {KeyringState::Undecided, std::nullopt, opened.cause};
    SecretService* service = opened.service.get();

    const Attributes attributes = anyOfOurs();
    ItemSearch search = searchItems(service, attributes.get(), cancellable);
    if (!search.answered)
        return {KeyringState::Undecided, std::nullopt, search.cause};
    // Using a key that exists is always safe, whatever else the keyring holds.
    if (search.oldest)
        return {KeyringState::HasKey, std::move(search.oldest), {}};
    // A key of ours that cannot be read, or a locked keyring that may hold one out of sight
    // (GNOME Keyring lists no items of a locked keyring at all): nothing here may lead to a new
    // key.
    if (search.locked || anyCollectionLocked(service))
        return {KeyringState::Locked, std::nullopt, "the keyring or our item is locked"};
    if (search.unreadable)
        return {KeyringState::Undecided, std::nullopt,
                "an item of ours holds no key that can be read"};

    GError* raw = nullptr;
    const ObjectPtr<SecretCollection> defaultKeyring(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &raw));
    const ErrorPtr error(raw);
    if (error)
        return {KeyringState::Undecided, std::nullopt,
                "finding the default keyring: " + glib::describe(error.get())};
    // No keyring to save into, and nothing locked that could hide a key.
    if (!defaultKeyring)
        return {KeyringState::NoKeyring, std::nullopt, "the service has no default keyring"};
    if (!secret_collection_get_locked(defaultKeyring.get()))
        return {KeyringState::Empty, std::nullopt, {}};
    return {KeyringState::Locked, std::nullopt, "the default keyring is locked"};
}

// Whether the key was kept, and if not, why.
struct Stored {
    bool kept = false;
    std::string cause;
};

Stored storeIn(const BundleKey& key, GCancellable* cancellable) {
    const OpenedService opened = openService(SECRET_SERVICE_OPEN_SESSION, cancellable);
    if (opened.reach != Reach::Open)
        return {false, opened.cause};

    SecretBytes hex(kKeyHexChars + 1);
    if (!hex.isValid())
        return {false, "no secure memory for the key's text"};
    sodium_bin2hex(reinterpret_cast<char*>(hex.data()), hex.size(), key.bytes(), kBundleKeyBytes);
    // libsecret copies the secret into its own memory, which it wipes when it lets it go.
    const ValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(hex.data()),
                                          static_cast<gssize>(kKeyHexChars), "text/plain"));
    const Attributes attributes = attributesFor(key.id());
    GError* raw = nullptr;
    const gboolean accepted = secret_service_store_sync(opened.service.get(), schema(),
                                                        attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                        kItemLabel, value.get(), cancellable, &raw);
    const ErrorPtr error(raw);
    if (!accepted)
        return {false, "storing the key: " + glib::describe(error.get())};

    // Only what reads back exactly as written counts as kept.
    const ItemSearch search = searchItems(opened.service.get(), attributes.get(), cancellable);
    if (!search.oldest || sodium_memcmp(search.oldest->bytes(), key.bytes(), kBundleKeyBytes) != 0)
        return {false, search.cause.empty() ? "the key did not read back as stored" : search.cause};
    return {true, {}};
}

// A conversation that did not end within the bound, or was turned away because one given up on
// earlier still runs.
std::string unanswered() {
    return "no answer within " + std::to_string(kKeyringCallBound.count()) +
           " ms, or an earlier call given up on still runs";
}

constexpr char kPromptOpen[] = "an unlock prompt is up and not yet answered";

} // namespace

KeyringLookup SecretServiceStore::findKey(const KeyId& id) {
    // Asking again would only be turned away while the unlock's worker runs, and the answer is
    // known: locked, and the prompt that unlocks it is up.
    if (keyringPromptOpen())
        return {unexpected(KeyFailure::KeyringLocked), true, kPromptOpen};
    std::optional<KeyringLookup> found = converse<KeyringLookup>(
        [id](GCancellable* cancellable) { return findIn(id, cancellable); });
    if (!found)
        found.emplace(KeyringLookup{unexpected(KeyFailure::KeyringLocked), false, unanswered()});
    if (!found->cause.empty())
        qCDebug(keyringLog, "looking for a key: %s", found->cause.c_str());
    return std::move(*found);
}

KeyringSurvey SecretServiceStore::survey() {
    if (keyringPromptOpen())
        return {KeyringState::Locked, std::nullopt, kPromptOpen};
    std::optional<KeyringSurvey> survey = converse<KeyringSurvey>(surveyIn);
    if (!survey)
        survey.emplace(KeyringSurvey{KeyringState::Undecided, std::nullopt, unanswered()});
    if (!survey->cause.empty())
        qCDebug(keyringLog, "looking for the key for new saves: %s", survey->cause.c_str());
    return std::move(*survey);
}

std::unique_ptr<UnlockRequest>
SecretServiceStore::requestUnlock(std::function<void(UnlockOutcome)> done) {
    return requestKeyringUnlock(
        [done = std::move(done)](const UnlockResult& result) {
            if (!result.cause.empty())
                qCDebug(keyringLog, "unlocking: %s", result.cause.c_str());
            done(result.outcome);
        },
        kKeyringCallBound);
}

bool SecretServiceStore::storeKey(const BundleKey& key) {
    // The worker may outlive this call, so it keeps a key of its own.
    auto copy = std::make_shared<std::optional<BundleKey>>(copyOf(key));
    if (!*copy)
        return false;
    const Stored stored = converse<Stored>([copy](GCancellable* cancellable) {
                              return storeIn(**copy, cancellable);
                          }).value_or(Stored{false, unanswered()});
    if (!stored.kept)
        qCDebug(keyringLog, "keeping a key: %s", stored.cause.c_str());
    return stored.kept;
}

} // namespace quellmark
