// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/SecretServiceStore.h"

#include "keys/BoundedCall.h"

#include <atomic>
#include <functional>
#include <libsecret/secret.h>
#include <memory>
#include <mutex>
#include <sodium.h>
#include <string>

// After GLib's headers, which name struct members after Qt's keywords.
#include <QCoreApplication>
#include <QTimer>

namespace quellmark {
namespace {

constexpr char kSchemaName[] = "io.github.quellmark.BundleKey";
constexpr char kKeyIdAttribute[] = "key-id";
constexpr char kItemLabel[] = "Quellmark bundle key";
constexpr std::size_t kKeyHexChars = kBundleKeyBytes * 2;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ObjectList = std::unique_ptr<GList, ObjectListFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

const SecretSchema* schema() {
    static const SecretSchema* const instance = secret_schema_new(
        kSchemaName, SECRET_SCHEMA_NONE, kKeyIdAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return instance;
}

void dropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The program logs nothing, and libsecret's warnings would be the only voice it has.
void silenceLibsecret() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler(
            "libsecret",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            dropMessage, nullptr);
    });
}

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

enum class Reach { Open, Absent, Failed };

struct OpenedService {
    Reach reach = Reach::Failed;
    ObjectPtr<SecretService> service;
};

// A service of this call's own, not libsecret's shared one: the shared one would stay bound to the
// main context of the worker thread that made it, which nothing runs once that thread is gone.
OpenedService openService(SecretServiceFlags flags, GCancellable* cancellable,
                          GType type = SECRET_TYPE_SERVICE) {
    silenceLibsecret();
    GError* raw = nullptr;
    const ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &raw));
    ErrorPtr error(raw);
    if (!bus) {
        // No session bus at all: no keyring can be reached from this session, and the key file is
        // its store. A wait cut short says nothing either way.
        return {g_cancellable_is_cancelled(cancellable) ? Reach::Failed : Reach::Absent, nullptr};
    }
    // g_bus_get() ends the program when the session bus goes away; losing the keyring must only
    // lose the keyring.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    raw = nullptr;
    ObjectPtr<SecretService> service(
        secret_service_open_sync(type, nullptr, flags, cancellable, &raw));
    error.reset(raw);
    if (service)
        return {Reach::Open, std::move(service)};
    // Only a bus that says nobody provides the service means there is none; anything else may be a
    // keyring that is there and failing.
    const bool nobodyThere =
        error && (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
    return {nobodyThere ? Reach::Absent : Reach::Failed, nullptr};
}

struct ItemSearch {
    bool answered = false;
    std::optional<BundleKey> oldest;
    // Items of ours that are locked.
    bool locked = false;
    // Items of ours, unlocked, that hold no usable key.
    bool unreadable = false;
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
    if (error)
        return search;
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

Attributes anyOfOurs() {
    return Attributes(secret_attributes_build(schema(), nullptr));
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

KeyringLookup findIn(const KeyId& id, GCancellable* cancellable) {
    const OpenedService opened =
        openService(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                    SECRET_SERVICE_LOAD_COLLECTIONS),
                    cancellable);
    if (opened.reach == Reach::Absent)
        return {unexpected(KeyFailure::KeyringUnreachable)};
    if (opened.reach != Reach::Open)
        return {unexpected(KeyFailure::KeyringLocked)};
    const Attributes attributes = attributesFor(id);
    ItemSearch search = searchItems(opened.service.get(), attributes.get(), cancellable);
    if (!search.answered)
        return {unexpected(KeyFailure::KeyringLocked)};
    if (search.oldest && search.oldest->id() == id)
        return {std::move(*search.oldest)};
    // GNOME Keyring lists no items of a locked keyring at all.
    if (search.locked || anyCollectionLocked(opened.service.get()))
        return {unexpected(KeyFailure::KeyringLocked), true};
    if (search.unreadable)
        return {unexpected(KeyFailure::KeyringLocked)};
    return {unexpected(KeyFailure::NotHeld)};
}

KeyringSurvey surveyIn(GCancellable* cancellable) {
    const OpenedService opened =
        openService(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                    SECRET_SERVICE_LOAD_COLLECTIONS),
                    cancellable);
    if (opened.reach == Reach::Absent)
        return {KeyringState::NoKeyring, std::nullopt};
    if (opened.reach != Reach::Open)
        return {};
    SecretService* service = opened.service.get();

    const Attributes attributes = anyOfOurs();
    ItemSearch search = searchItems(service, attributes.get(), cancellable);
    if (!search.answered)
        return {};
    // Using a key that exists is always safe, whatever else the keyring holds.
    if (search.oldest)
        return {KeyringState::HasKey, std::move(search.oldest)};
    // A key of ours that cannot be read, or a locked keyring that may hold one out of sight
    // (GNOME Keyring lists no items of a locked keyring at all): nothing here may lead to a new
    // key.
    if (search.locked || anyCollectionLocked(service))
        return {KeyringState::Locked, std::nullopt};
    if (search.unreadable)
        return {};

    GError* raw = nullptr;
    const ObjectPtr<SecretCollection> defaultKeyring(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &raw));
    const ErrorPtr error(raw);
    if (error)
        return {};
    // No keyring to save into, and nothing locked that could hide a key.
    if (!defaultKeyring)
        return {KeyringState::NoKeyring, std::nullopt};
    if (!secret_collection_get_locked(defaultKeyring.get()))
        return {KeyringState::Empty, std::nullopt};
    return {KeyringState::Locked, std::nullopt};
}

// libsecret shows a Secret Service prompt through its service's prompt_async; a service of this
// type first says that the user is about to be asked, which lifts the bound on the wait. What it
// tells is the std::function<void()> kept under kUserAskedKey.
constexpr char kUserAskedKey[] = "quellmark-user-asked";

struct QuellmarkPromptingService {
    SecretService parent;
};
struct QuellmarkPromptingServiceClass {
    SecretServiceClass parent_class;
};

G_DEFINE_TYPE(QuellmarkPromptingService, quellmark_prompting_service, SECRET_TYPE_SERVICE)

void quellmark_prompting_service_init(QuellmarkPromptingService*) {}

void promptTellingFirst(SecretService* self, SecretPrompt* prompt, const GVariantType* returnType,
                        GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    if (const auto* userAsked = static_cast<const std::function<void()>*>(
            g_object_get_data(G_OBJECT(self), kUserAskedKey)))
        (*userAsked)();
    SECRET_SERVICE_CLASS(quellmark_prompting_service_parent_class)
        ->prompt_async(self, prompt, returnType, cancellable, callback, data);
}

void quellmark_prompting_service_class_init(QuellmarkPromptingServiceClass* klass) {
    SECRET_SERVICE_CLASS(klass)->prompt_async = promptTellingFirst;
}

// What stands locked between us and our keys: every locked keyring (GNOME Keyring lists no items
// of a locked one, so any of them may hold a key of ours) and every locked item of ours.
ObjectList lockedObjects(SecretService* service, GCancellable* cancellable, bool& answered) {
    GList* locked = nullptr;
    const ObjectList collections(secret_service_get_collections(service));
    for (GList* node = collections.get(); node; node = node->next) {
        auto* collection = static_cast<SecretCollection*>(node->data);
        if (secret_collection_get_locked(collection))
            locked = g_list_prepend(locked, g_object_ref(collection));
    }
    const Attributes attributes = anyOfOurs();
    GError* raw = nullptr;
    const ObjectList items(secret_service_search_sync(service, schema(), attributes.get(),
                                                      SECRET_SEARCH_ALL, cancellable, &raw));
    const ErrorPtr error(raw);
    answered = !error;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            locked = g_list_prepend(locked, g_object_ref(item));
    }
    return ObjectList(g_list_reverse(locked));
}

constexpr char kSecretServiceName[] = "org.freedesktop.secrets";

// One unlock call as it runs on its worker, in a main context of the worker's own.
struct UnlockCall {
    GCancellable* cancellable = nullptr;
    bool finished = false;
    // The Secret Service left the bus.
    bool gone = false;
    gint unlocked = 0;
    bool failed = false;
};

void onServiceOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
    auto* call = static_cast<UnlockCall*>(data);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // A prompt of a service that is gone never completes: only giving up ends the wait.
    if (newOwner && newOwner[0] == '\0') {
        call->gone = true;
        g_cancellable_cancel(call->cancellable);
    }
}

// libsecret keeps the call's own reference: a call it never finishes (it fails to, once the
// service has left mid-prompt) must not leave it pointing at memory that is gone.
void onUnlockFinished(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<UnlockCall>> owned(
        static_cast<std::shared_ptr<UnlockCall>*>(data));
    UnlockCall* call = owned->get();
    GList* unlocked = nullptr;
    GError* raw = nullptr;
    call->unlocked = secret_service_unlock_finish(SECRET_SERVICE(source), result, &unlocked, &raw);
    const ErrorPtr error(raw);
    const ObjectList unlockedObjects(unlocked);
    call->failed = error != nullptr;
    call->finished = true;
}

bool serviceHasOwner(GDBusConnection* bus, GCancellable* cancellable) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kSecretServiceName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

struct ThreadContext {
    GMainContext* context = g_main_context_new();
    ThreadContext() { g_main_context_push_thread_default(context); }
    ~ThreadContext() {
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
};

gboolean keepWaking(gpointer) {
    return G_SOURCE_CONTINUE;
}

// Runs the context until the unlock call has finished, the service has gone, or, once cancelled,
// the bound has passed: libsecret does not always finish a call whose service left mid-prompt,
// and a worker stuck for good would turn every later keyring call away.
void waitForUnlock(const UnlockCall& call, GMainContext* context) {
    GSource* wake = g_timeout_source_new(100);
    g_source_set_callback(wake, keepWaking, nullptr, nullptr);
    g_source_attach(wake, context);
    gint64 giveUpAt = 0;
    while (!call.finished && !call.gone) {
        if (g_cancellable_is_cancelled(call.cancellable)) {
            const gint64 now = g_get_monotonic_time();
            if (giveUpAt == 0)
                giveUpAt = now + std::chrono::microseconds(kKeyringCallBound).count();
            else if (now >= giveUpAt)
                break;
        }
        g_main_context_iteration(context, TRUE);
    }
    g_source_destroy(wake);
    g_source_unref(wake);
}

// libsecret's unlock call: the Secret Service shows its prompt (or unlocks without one, if it
// can), and the keyring password goes from the prompter to the service, never through us. The
// call runs asynchronously in this thread's own main context, so that the service leaving the bus
// can be heard while the prompt is open.
UnlockOutcome unlockIn(GCancellable* cancellable, const std::function<void()>& userAsked) {
    const ThreadContext thread;
    const OpenedService opened = openService(SECRET_SERVICE_LOAD_COLLECTIONS, cancellable,
                                             quellmark_prompting_service_get_type());
    if (opened.reach == Reach::Absent)
        return UnlockOutcome::ServiceGone;
    if (opened.reach != Reach::Open)
        return UnlockOutcome::StayedLocked;
    SecretService* service = opened.service.get();
    GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(service));

    const auto call = std::make_shared<UnlockCall>();
    call->cancellable = cancellable;
    const guint watch = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kSecretServiceName, G_DBUS_SIGNAL_FLAGS_NONE,
        onServiceOwnerChanged, call.get(), nullptr);
    const auto outcome = [&]() {
        // Gone before the watch began: nothing would ever tell.
        if (!serviceHasOwner(bus, cancellable))
            return UnlockOutcome::ServiceGone;
        bool answered = false;
        const ObjectList locked = lockedObjects(service, cancellable, answered);
        if (!answered)
            return UnlockOutcome::StayedLocked;
        if (!locked)
            return UnlockOutcome::Unlocked;
        g_object_set_data(G_OBJECT(service), kUserAskedKey,
                          const_cast<std::function<void()>*>(&userAsked));
        secret_service_unlock(service, locked.get(), cancellable, onUnlockFinished,
                              new std::shared_ptr<UnlockCall>(call));
        waitForUnlock(*call, thread.context);
        g_object_set_data(G_OBJECT(service), kUserAskedKey, nullptr);
        if (call->gone)
            return UnlockOutcome::ServiceGone;
        // A cancelled or impossible prompt unlocks nothing and, with most services, says nothing.
        return call->finished && !call->failed && call->unlocked > 0 ? UnlockOutcome::Unlocked
                                                                     : UnlockOutcome::StayedLocked;
    }();
    g_dbus_connection_signal_unsubscribe(bus, watch);
    return outcome;
}

class PendingUnlock;

// What the main thread and the unlock's worker share; it lives as long as either needs it.
struct UnlockShared {
    ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    std::atomic<bool> userAsked{false};
    UnlockOutcome outcome = UnlockOutcome::StayedLocked;
    std::mutex mutex;
    // The request still waiting for the answer; only the main thread sets it.
    PendingUnlock* request = nullptr;
};

// Tells a request that still waits how its unlock ended; posted to the application, not to the
// request, which the main thread may destroy at any moment (also from inside what it tells).
void finishIfWaiting(const std::shared_ptr<UnlockShared>& shared, UnlockOutcome outcome);

class PendingUnlock final : public UnlockRequest {
public:
    PendingUnlock(std::shared_ptr<UnlockShared> shared, std::function<void(UnlockOutcome)> done)
        : m_shared(std::move(shared))
        , m_done(std::move(done)) {
        m_bound.setSingleShot(true);
        // A service that has not shown its prompt within the bound is given up on; one that has
        // is waited for as long as the user takes.
        QObject::connect(&m_bound, &QTimer::timeout, [shared = m_shared] {
            if (!shared->userAsked)
                finishIfWaiting(shared, UnlockOutcome::StayedLocked);
        });
        m_bound.start(kKeyringCallBound);
        const std::lock_guard lock(m_shared->mutex);
        m_shared->request = this;
    }

    ~PendingUnlock() override {
        withdraw();
        g_cancellable_cancel(m_shared->cancellable.get());
    }

    PendingUnlock(const PendingUnlock&) = delete;
    PendingUnlock& operator=(const PendingUnlock&) = delete;

    // Tells the end once; `done` may destroy this request, so nothing here is touched after it.
    void finish(UnlockOutcome outcome) {
        withdraw();
        g_cancellable_cancel(m_shared->cancellable.get());
        m_bound.stop();
        std::function<void(UnlockOutcome)> done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(outcome);
    }

private:
    void withdraw() {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->request = nullptr;
    }

    std::shared_ptr<UnlockShared> m_shared;
    std::function<void(UnlockOutcome)> m_done;
    QTimer m_bound;
};

void finishIfWaiting(const std::shared_ptr<UnlockShared>& shared, UnlockOutcome outcome) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared, outcome] {
            PendingUnlock* request = nullptr;
            {
                const std::lock_guard lock(shared->mutex);
                request = shared->request;
            }
            if (request)
                request->finish(outcome);
        },
        Qt::QueuedConnection);
}

bool storeIn(const BundleKey& key, GCancellable* cancellable) {
    const OpenedService opened = openService(SECRET_SERVICE_OPEN_SESSION, cancellable);
    if (opened.reach != Reach::Open)
        return false;

    SecretBytes hex(kKeyHexChars + 1);
    if (!hex.isValid())
        return false;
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
        return false;

    // Only what reads back exactly as written counts as kept.
    const ItemSearch search = searchItems(opened.service.get(), attributes.get(), cancellable);
    return search.oldest &&
           sodium_memcmp(search.oldest->bytes(), key.bytes(), kBundleKeyBytes) == 0;
}

} // namespace

KeyringLookup SecretServiceStore::findKey(const KeyId& id) {
    std::optional<KeyringLookup> found = converse<KeyringLookup>(
        [id](GCancellable* cancellable) { return findIn(id, cancellable); });
    if (!found)
        return {unexpected(KeyFailure::KeyringLocked)};
    return std::move(*found);
}

KeyringSurvey SecretServiceStore::survey() {
    std::optional<KeyringSurvey> survey = converse<KeyringSurvey>(surveyIn);
    if (!survey)
        return {};
    return std::move(*survey);
}

std::unique_ptr<UnlockRequest>
SecretServiceStore::requestUnlock(std::function<void(UnlockOutcome)> done) {
    auto shared = std::make_shared<UnlockShared>();
    auto request = std::make_unique<PendingUnlock>(shared, std::move(done));
    const bool started = startDetached(
        [shared] {
            shared->outcome =
                unlockIn(shared->cancellable.get(), [&shared] { shared->userAsked = true; });
        },
        [shared] {
            // Only while a request waits is the application sure to be there to post to.
            const std::lock_guard lock(shared->mutex);
            if (shared->request)
                finishIfWaiting(shared, shared->outcome);
        });
    if (!started)
        return nullptr;
    return request;
}

bool SecretServiceStore::storeKey(const BundleKey& key) {
    // The worker may outlive this call, so it keeps a key of its own.
    auto copy = std::make_shared<std::optional<BundleKey>>(copyOf(key));
    if (!*copy)
        return false;
    return converse<bool>(
               [copy](GCancellable* cancellable) { return storeIn(**copy, cancellable); })
        .value_or(false);
}

} // namespace quellmark
